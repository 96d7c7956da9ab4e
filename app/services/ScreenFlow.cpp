/*
 * Keeps the current screen flow in a plain pointer that owns nothing.
 */
#include "app/services/ScreenFlow.h"

namespace {
ScreenFlow* g_current = nullptr;
}  // namespace

ScreenFlow* ScreenFlow::current() {
    return g_current;
}

void ScreenFlow::install() {
    g_current = this;
}

ScreenFlow::~ScreenFlow() {
    // A flow installed later stays current when an older one is destroyed.
    if (g_current == this) g_current = nullptr;
}
