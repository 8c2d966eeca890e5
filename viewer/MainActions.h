#pragma once

#include <span>

#include "viewer/Action.h"

// The main window's action list, category by category, in the order the designer lists them.
std::span<const ActionSpec> MainActionSpecs();
