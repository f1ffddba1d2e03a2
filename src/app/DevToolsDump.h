#pragma once

namespace quillow {

class StateDump;

// The developer tools' section: the two code gates, their panels and the frame-time overlay.
void AddDevToolsDumpSections(StateDump& dump);

}  // namespace quillow
