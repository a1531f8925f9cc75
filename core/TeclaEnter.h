#pragma once
// Switch of the Enter-as-Tab handling of the whole application. Screens turn
// it off (`NaoProcessaMsg`) while a dialog or a check of their own must see
// Enter as Enter, and back on (`ProcessaMsg`) afterwards.
//
// For now the switch only records its state: the application-wide event
// filter that turns Enter into Tab reads `processaMsgAtivo()` once it is
// installed. Calling either routine any number of times is harmless.

// Enter is handled as Tab from here on.
void ProcessaMsg();
// Enter reaches the widgets unchanged from here on.
void NaoProcessaMsg();
// Whether Enter is currently handled as Tab (false until ProcessaMsg is called).
bool processaMsgAtivo();
