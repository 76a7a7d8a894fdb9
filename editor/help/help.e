Editing a line                                                     page 1 of 3
-------------------------------------------------------------------------------
"c", Space or the right arrow edits the current line in place; "a" and "i"
open a new line below or above it first. Typing replaces the character under
the cursor (overwrite), except in insert mode.
  Left  Right     one column left / right (the cursor reaches column 77)
  F1              to the start of the line      F4   after its last character
  F2              back to a word's start        F3   to the next word's start
  Ctrl-T          to the next tab stop (columns 1, 5, 9, 13, ...)
  Ctrl-U, Ctrl-D  to the stop before the one at or left of it: 9 and 10 go to 5
  Tab             blanks up to the next tab stop
  Ins or ^        insert mode: typing pushes the rest of the line right ("^"
                  cannot be typed); a full line answers "?line too long"
  Backspace       one column left; in insert mode it takes back what was typed
  Del             delete the character under the cursor (ends insert mode)
  Enter           open a new line below and edit it; Ctrl-R redraws the screen
  Up  Down        edit the line above / below at the same column; a new line
                  is opened above line 1 or below the last line
  Esc, Ctrl-C     stop editing
  Left, F1, F2, Ctrl-U, Ctrl-D and Backspace in column 1 also stop editing.
Every key that moves ends insert mode; other control keys type a "!". A line
holds 100 characters, the window shows 77. A new empty line starts under the
first character of the nearest line above that is not empty. Blanks at the
end of a line are dropped.
Changing lines and marking                                         page 2 of 3
-------------------------------------------------------------------------------
Commands act on the current line, or on the lines addressed before them
(see "h": :5,9d deletes lines 5 to 9, :,d deletes everything).
  a  i    add a line after / insert one before the line, and edit it
  c       edit the lines from this one on (also Space and the right arrow;
          F3, F4 and Ctrl-T given as commands do the same)
  d       delete the lines; they become the saved lines
  t       copy the lines into the saved lines (the text does not change)
  u       put the saved lines back before the line (a change); once only,
          until the next "d", "t" or "j" ("?no saved lines")
  j       join the line with the next (:5,9j lines 5 to 9; "?no lines to
          join" on the last); the old lines are saved, "u" puts them back
  X       discard the compiler messages of the current line
  =       show the line number (:$= shows the number of lines)

Marking: "m" starts marking at the current line. Move with Enter, Up, Down,
"+", "-", "<" and ">": the lines from the start to the current line are
marked. Then one of these acts on the marked lines:
  d  delete     j  join     t  copy     s  substitute     w  write (:w name)
  X  discard the messages of the current line        m  stop marking
Any other command answers "?marking ('m' to cancel)".
Moving: Enter next line, Up and Down, < > 11 lines, [ ] put the line at the
top / bottom of the window, :12 goes to line 12, :$ to the last line.
Patterns, searching and substituting                               page 3 of 3
-------------------------------------------------------------------------------
A pattern is plain text, found exactly as typed (capitals count); no
character is special except in these patterns:
  ^     alone: the start of every line      $   alone: the end of every line
  x.*   (substitute only) from x to the end of the line; .* a whole line
Searching (it never wraps round the end or the start of the text)
  /text Enter     forward from the next line       / Enter   search again
  ?text Enter     backward from the line before    n  p  again fwd / back
  {text Enter     search forward and put the line at the top of the window
  }text Enter     search backward and put the line at the bottom
  /text/ and ?text? may close. "?not found" leaves the current line as it is.
Substituting (on the current line, or on the addressed lines)
  :s/old/new/     the first "old" on each line becomes "new"
  :s/old/new/g    every "old" on each line        :s/old//   deletes "old"
                  (after the last "/", anything but a first "g" is ignored)
  :s;/;|;g        every "/" becomes "|": ";" may stand in place of "/"
  s   :sg         repeat the last substitute (sg: every one on the line)
  :s//new/        the last pattern (of a search too) with a new replacement
  :,s/^/    /     indent every line by four blanks;  :s/$/;/  adds a ";"
Global: on each line of the range (no address: all) that contains the pattern
  :g/pat/s/old/new/g      substitute            :g/pat/d    delete the line
  Only s and d can follow ("?global substitute/delete only").
A line that grows past 100 characters is cut: "?line too long (truncated)".
