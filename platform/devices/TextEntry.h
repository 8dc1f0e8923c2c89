// SPDX-License-Identifier: MIT
#pragma once

namespace platform {

// The platform's text entry, on while a text field has the focus: SDL's text
// input events and IME on a desktop; in a browser also the page's hidden
// text box, whose focus opens a phone's on-screen keyboard (the page sends
// what is typed there back as input events). SdlInput turns it on and off.
class TextEntry {
public:
    // Turns text entry on: typed text and the IME's composition arrive as
    // input events until Stop().
    static void Start();
    // Turns text entry off (and closes an on-screen keyboard).
    static void Stop();
};

} // namespace platform
