rem Placeholder for hvs.bat, the batch file that submits a program to the Halvern compiler
rem service.  It is not part of this distribution.
