#pragma once
// The object templates of the catalogue's cars ("Car/car_" + id), drivers ("Character/char_" +
// id) and wheels (each wheel's template path, "Wheel/wheel_" + id): simple lit meshes built in
// code, the cars tuned from the catalogue's driving table. Call once at start-up, after the
// catalogue has loaded; calling again replaces them.
//
// A car from its template stands parked: control on but listening to no device
// (`externalInput`), so it holds still until a driver gets in or a bot drives it. A driver from
// its template stands still until chosen (CharactersManager::EnableControls).
class GameObject;

void RegisterVehicleTemplates();
// The builders behind the templates (tests and tools use them directly).
GameObject* BuildCatalogCar(int id);
GameObject* BuildCatalogCharacter(int id);
GameObject* BuildCatalogWheel(int id);
