#include "quickview/images/PictureLimits.h"
