#pragma once

// The framework fixtures run in the headless program, so they live with it.
#include "support/Headless.h"
