/*
 * Gets the catalogue manager from `GamePart`, keeping no instance here.
 */
#include "more/MoreManager.h"

MoreManager* MoreManager::getInstance() {
    return GamePart<MoreManager>::get();
}
