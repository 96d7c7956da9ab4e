/*
 * Forwards each question to the host as a static call that may come back without an answer, and
 * turns a missing answer into the value that lets the game go on without a consent step.
 */
#include "consent/GdprManager.h"

#include "host/Host.h"

GdprManager* GdprManager::getInstance() {
    return GamePart<GdprManager>::get();
}

bool GdprManager::checkGdprOn() {
    auto answer = host::callStaticBoolean(host::method::consentRequest);
    return answer.has_value() && !*answer;
}

bool GdprManager::checkGdpr() {
    auto answer = host::callStaticBoolean(host::method::getConsentProcessEnd);
    return answer.value_or(true);
}

bool GdprManager::getGdprCheckOn() {
    auto answer = host::callStaticBoolean(host::method::getConsentOn);
    return answer.value_or(false);
}

void GdprManager::showPrivacyOptions() {
    host::callStaticVoid(host::method::showPrivacyOptions);
}
