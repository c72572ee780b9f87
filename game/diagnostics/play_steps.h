#pragma once
// The steps of a play journey, one a line: a verb and its words, a word with spaces in double
// quotes, "$NAME" replaced by the environment variable NAME when the step runs, "#" starting a comment line.
// A line that begins with "online" runs only when a web service is given (TV_SERVICE_URL); one
// that begins with "waiting <who>" is printed as waiting for that fix and not run.
//
//   click TEXT            the button showing TEXT (exact, else containing it), at its centre
//   click_at X Y          window pixels
//   field PLACEHOLDER     clicks the text field with that placeholder
//   clear                 empties the focused text field with End and Backspace
//   type TEXT             text input
//   key NAME              press and release ("Escape", "Tab", "Return", "ctrl+A", "shift+Left")
//   hold NAME SECONDS     press, hold, release (a key, or "mouse1".."mouse3" at the pointer)
//   press NAME | release NAME   a key or a mouse button held down or let go
//   move X Y | hover TEXT pointer to a pixel or onto a shown text (in the world too)
//   circle X Y R SECONDS  the pointer goes round a circle for that long
//   wheel NOTCHES         the wheel at the pointer
//   walk_to TEXT [SECONDS [STOP]]  holds W, A, S, D toward a text standing in the world (a
//                         marker over a plant) until the player, in the screen's middle, stands
//                         under it, or until STOP is shown (a prompt)
//   drag X Y DX DY        left button down at X Y, moved by DX DY, released
//   wait SECONDS
//   until TEXT [SECONDS]  waits until TEXT is shown (10 s by default)
//   gone TEXT [SECONDS]   waits until TEXT is no longer shown
//   see TEXT | not_see TEXT
//   keep NAME TEXT        the whole shown text containing TEXT goes into $NAME for later steps
//   whole TEXT            TEXT is shown and nothing of it is cut (by a scroll area, the screen)
//   scene NAME            the current scene's node is named NAME
//   file PATH [TEXT]      the user folder holds PATH (containing TEXT)
//   shot NAME             an extra picture
//   layout strict|report  whether a layout fault on screen fails the step (strict, the default)
//   dump                  prints every shown text with its rectangle
//   quit                  the window's close button; the run must then end with code 0
#include <optional>
#include <string>
#include <vector>

namespace tv {

struct PlayStep {
    int line = 0;
    std::string verb;
    std::vector<std::string> words;
    bool online = false;   // needs the web service
    std::string waiting;   // who the step waits for; not run while set
    std::string source;    // the line as written
};

// The steps of a script; a line that cannot be read gives its number and reason in error.
std::optional<std::vector<PlayStep>> parse_play_steps(const std::string& script, std::string* error);

// The words of one line (quotes removed, $NAME replaced), or nothing with a reason.
std::optional<std::vector<std::string>> split_play_words(const std::string& line, std::string* error);

}  // namespace tv
