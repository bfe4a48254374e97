#include "play/PlayScreens.h"

#include "app/kit/Routes.h"
#include "app/kit/ScreenTable.h"

void registerPlayScreens() {
}
