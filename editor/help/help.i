Files and directories                                              page 1 of 3
-------------------------------------------------------------------------------
  :e name   edit the file ("?new file" when no file of that name exists: w
            creates it; a directory or a pipe gives "?can't read file")
  e         edit the other file again: after :e a and :e b, e switches
  :r name   read the file in after the current line
  w         write the whole text to its file      :5,9w name  lines 5 to 9
  :w name   write the text to "name" (its file name too if it has none yet)
  :f name   give the text another name (a change)  f    show the file name
  q         quit; a program compiled from prog.hv is kept as prog.exe
  Q         quit at once, without writing and without asking
"e" and "q" refuse ("?no write" and the file name) while a text that is not
empty has changes that were not written; "e" or "q" right after the refusal
goes ahead. Writing part of the text over its own file counts as a change.
Editing prog.hv when prog.exe is not older than it lets "R" run it at once.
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
C, P, S and L first write the whole text to the work source (it need not be
saved; "?can't write file" stops them), then run their program.
  C        compile with hvc. The hvc here only checks the syntax (lexgram)
           and never builds a program: with no syntax error it says so in
           one line on the last line, and C shows "1 error detected
           (serious)"; syntax errors give "4 errors detected (some serious)".
           A compile that fails with no message: "?compile failed, status N";
           one that cannot start: "?can't start hvc". "Done" and "(not
           serious)" mean a program was built (never with this hvc).
  :C word  another compile command from now on (:C hvc -t); :C . back to hvc
  P        reformat the text with hvp (it runs reflow -n77): the new text
           replaces it ("Done", same line number). With errors ("2 errors
           detected"), "?reformat failed, status N" or "?can't start hvp"
           the text stays as it was.       :P word, :P .   as for C
  :S words submit the text with wes, passing the words on: "Done", or
           "Submit failed due to errors".   L   pass the text to wel: "Done"
           (wes, wel and goexec are not part of this system)
  R        run the program of the last good compile (:R args passes them):
           it has the screen, then " [Hit return to continue] "; its
           run-time errors are attached to their lines. "?must compile
           first": no good compile, or the text changed since (always, with
           this hvc). "run failed.  possible file open error": no start.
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
its text (line 0 goes to line 1, a number past the end to the last line).
One about an include file names it "%name", as the source writes it, and
goes to the line that includes that file. Other output of the compiler goes
to the last line. For "R", a source named x.k runs directly, any other
through goexec.
Starting with messages
  wen prog.hv msgs   edit prog.hv with the messages in the file msgs
                     attached, as after a compile
