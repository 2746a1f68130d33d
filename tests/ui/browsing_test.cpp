#include "tests/ui/main_window_fixture.h"
