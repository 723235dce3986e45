#pragma once
// The heads-up display's icons: read-outs (speed, nitro, respawns, time, crashes), on-screen
// controls (arrows, pedals, handbrake, jump, run, doors, the ad-paid try) and alerts (repair,
// checkpoint flag, warning). White on transparent, 128 x 128, so the HUD tints them.
#include <filesystem>

// Writes every HUD icon into `dir` ("hud_*.png"); the number written, or -1 when one failed.
int DrawHudIcons(const std::filesystem::path& dir);
