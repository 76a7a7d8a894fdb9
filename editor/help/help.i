Files and directories                                              page 1 of 3
-------------------------------------------------------------------------------
  :e name   edit the file (a name not found gives "?new file"; w creates it)
  e         edit the other file again: after :e a and :e b, e switches
  :r name   read the file in after the current line
  w         write the whole text to its file      :5,9w name  lines 5 to 9
  :w name   write the text to "name" (which becomes the file name if the text
            has none yet)
  :f name   give the text another file name       f    show the file name
  q         quit; a program compiled from prog.hv is kept as prog.exe
  Q         quit at once, without writing and without asking
"e" and "q" refuse once ("?no write" and the file name) while there are
changes that were not written; give the command again to go ahead. Editing
prog.hv when prog.exe is not older than it lets "R" run that program at once.

Files are plain DOS text. On reading, a tab becomes blanks up to the next
multiple of 8 columns, and a line longer than 100 characters is split after
a blank or sign ("?lines too long (split)"). On writing, lines end in CR LF
and each 8 blanks at the start of a line become a tab. File names are DOS
names such as c:\work\prog.hv, of at most 50 characters.
Directories (environment variable: default, in the install directory)
  HVCINC   include files, "%name" in sources:      c:\varisk\hvincl\
  WENHLP   these help files:                       c:\varisk\wenhelp\
  HVCTMP   work files wnNNN.hv, .exe and .err:     c:\varisk\tmp
Compiling, reformatting and running                                page 2 of 3
-------------------------------------------------------------------------------
C, P, S and L first write the whole text to the work source file (it need
not be saved first), show "Wait", and then run their program.
  C        compile with hvc. It answers "Done" or the number of messages:
           "1 error detected (serious)", "4 errors detected (some serious)":
           no program was built; "(not serious)", "(none serious)": it was.
           The messages are attached to their lines (page 3).
  :C word  compile with another command from now on, options included
           (:C hvc -t); :C . goes back to hvc
  P        reformat the text into the standard layout with hvp. If errors
           are found they are shown and the text stays as it was; otherwise
           the new text replaces it ("Done"), on the same line number.
  :P word  as for C; :P . goes back to hvp
  :S words submit the text with wes, passing the words on. "Done", or
           "Submit failed due to errors"
  L        pass the text to wel (anything after L is ignored); "Done"
  R        run the program of the last good compile (:R args passes the
           arguments as typed). The program has the screen; when it ends,
           " [Hit return to continue] ". Its run-time errors are attached
           to their lines like compiler messages.
           "?must compile first": the text changed since (or no compile).
           "run failed.  possible file open error": it could not start.
A source whose name ends in ".k" runs directly, any other through goexec.
Compiler messages                                                  page 3 of 3
-------------------------------------------------------------------------------
After C, P or R every message is attached to the line it names, and the
first of those lines becomes the current line. A line with messages has an
"E" in the left column and is highlighted.
Coming onto such a line (Enter, the arrows, a search, E) shows its first
message on the two message rows; " [ More ... ] " follows when there are
more: any key shows the next one, "q", Del or Esc stops.
  E  N    go down to the next line that has messages; "?no more errors"
          when there is none below (on the last line: its own messages again)
  X       discard the messages of the current line
A message stays with its line when lines are added or deleted around it.
Editing the line with "c" or changing it with "s" discards its messages;
the next C, P or R replaces all of them.

A message of the form "Line 12 of prog.hv: text" goes to line 12 and shows
its text. One about an include file names it "%name", as the source writes
it, and goes to the line that includes that file. Other output of the
compiler goes to the last line.

Starting with messages
  wen prog.hv msgs   edit prog.hv with the messages in the file msgs
                     attached, as after a compile
