#pragma once
// Compiles and links a vertex and a fragment shader; 0 with the driver's reason in `error`.
// Needs a current GL context.
#include <string>

unsigned LinkProgram(const char* vertex, const char* fragment, std::string& error);
