rem Placeholder for hvs.bat, the batch file that submits a program to
rem the Halvern compiler service.  It is not part of this distribution.
