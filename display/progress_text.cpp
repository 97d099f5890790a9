#include "display/progress_text.h"
