// The page's module: the driver's functions alone, called by the page's script; no main.
#include "web/audio/page_driver.h"
