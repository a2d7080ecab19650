/*
 * Answers host calls without doing anything: it reports no display, refuses the true-colour
 * screen, returns from polls and delays at once and records no tones.
 */
#include "platform/host/host.h"

void HostInit() {}
bool HostHasDisplay() { return false; }
bool HostOpenTrueColor(int, int) { return false; }
void HostOpenVga() {}
void HostCloseToText() {}
void HostPoll() {}
void HostWaitRetrace() {}
void HostDelay(unsigned) {}
void HostTone(unsigned) {}
void HostNoTone() {}
void HostShutdown() {}
void HostStartHeadlessForTest(const std::string&, const std::string&) {}
std::string HostRecordedTones() { return {}; }
