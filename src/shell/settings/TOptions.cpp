#include "shell/settings/TOptions.h"

TOptions& Options() {
    static TOptions options;
    return options;
}
