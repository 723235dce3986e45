#pragma once
// The object templates of the catalogue's cars ("Car/car_" + id), drivers ("Character/char_" +
// id) and wheels (each wheel's template path, "Wheel/wheel_" + id), the cars tuned from the
// catalogue's driving table. Each wears its model from the content ("models/cars/car_<id>.glb",
// "models/characters/char_<id>.glb", "models/wheels/wheel_<id>.glb"); headless runs, and any
// item whose model is missing or broken, get plain stand-in meshes instead, with the same
// colliders and driving. Call once at start-up, after the catalogue has loaded; calling again
// replaces them.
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
