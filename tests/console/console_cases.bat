@echo off
rem Runs quelder-scan.exe on the trees of inert samples that console_restart_test planted
rem below ROOT, and checks each case's exit status, its lines and its JSON. Every output is
rem kept in ROOT\out, CASE.txt (standard output) and CASE.err (standard error).
rem Usage: console_cases.bat SCANNER CHECKER ROOT; exits 0 when every case held, else 1.
setlocal
set scan=%~1
set check=%~2
set root=%~3
set out=%root%\out
set failed=0
if not exist "%out%" mkdir "%out%"

rem Bad arguments: exit 2 and a message, and no file touched (the found tree is still
rem infected below).
"%scan%" --bogus "%root%\found" >"%out%\bad-option.txt" 2>"%out%\bad-option.err"
call :status bad-option 2
call :line bad-option.err "quelder-scan: "
"%scan%" --jobs 4 "%root%\found" >"%out%\bad-jobs.txt" 2>"%out%\bad-jobs.err"
call :status bad-jobs 2
call :line bad-jobs.err "one file at a time"
"%scan%" --no-repair >"%out%\no-operand.txt" 2>"%out%\no-operand.err"
call :status no-operand 2
call :line no-operand.err "quelder-scan: no PATH given"
"%scan%" --no-repair --backup "%root%\out" "%root%\found" >"%out%\bad-backup.txt" 2>"%out%\bad-backup.err"
call :status bad-backup 2
rem A backup folder that cannot be made (a file has the name of a folder on its way): an
rem error and the summary, and no file is touched.
"%scan%" --backup "%root%\clean\notes.txt\bk" "%root%\found" >"%out%\bad-backup-folder.txt" 2>"%out%\bad-backup-folder.err"
call :status bad-backup-folder 2
call :line bad-backup-folder.err "notes.txt: is not a folder"
call :line bad-backup-folder.txt "Files examined:           0"

rem A PATH that is not there: an error on standard error and, in JSON, among the lines; the
rem other operands are scanned, and the run ends with its summary.
"%scan%" "%root%\missing" >"%out%\missing.txt" 2>"%out%\missing.err"
call :status missing 2
call :line missing.err "quelder-scan: %root%\missing: no such file or folder"
call :line missing.txt "Errors:                   1"
"%scan%" --json "%root%\missing" "%root%\clean" >"%out%\missing-json.txt" 2>"%out%\missing-json.err"
call :status missing-json 2
"%check%" "%out%\missing-json.txt" 2 error errors=1 files=2
if errorlevel 1 call :fail missing-json "the JSON lines"
call :line missing-json.err "quelder-scan: %root%\missing: no such file or folder"

rem A quoted folder ending in a backslash, as the README writes it: the backslash doubled.
"%scan%" "%root%\clean\\" >"%out%\backslash.txt" 2>"%out%\backslash.err"
call :status backslash 0
call :line backslash.txt "Files examined:           2"

rem 0: nothing found.
"%scan%" "%root%\clean" >"%out%\clean.txt" 2>"%out%\clean.err"
call :status clean 0
call :line clean.txt "----- quelder-scan summary -----"
call :line clean.txt "Files examined:           2"
rem No progress line where standard error is no console.
find "files/s" "%out%\clean.err" >nul
if not errorlevel 1 call :fail clean "a progress line in a redirected standard error"

rem --exclude: a folder, then a file, each left out with all below it and named once, matched
rem as full paths without regard to case, / and \ alike.
"%scan%" --no-repair --exclude "%root%/EXCL/Sub" "%root%\excl" >"%out%\excl-folder.txt" 2>"%out%\excl-folder.err"
call :status excl-folder 1
call :line excl-folder.txt "%root%\excl\a.exe: Win32.Quelder.A@mm found"
call :line excl-folder.txt "%root%\excl\sub: skipped (excluded)"
call :noline excl-folder.txt "b.exe"
"%scan%" --no-repair --exclude "%root%\excl\..\excl\A.EXE" "%root%\excl" >"%out%\excl-file.txt" 2>"%out%\excl-file.err"
call :status excl-file 1
call :line excl-file.txt "%root%\excl\a.exe: skipped (excluded)"
call :line excl-file.txt "%root%\excl\sub\b.exe: Win32.Quelder.B@mm found"
call :noline excl-file.txt "a.exe: Win32"

rem A run whose report and error files lie in the tree it scans never examines them.
"%scan%" "%root%\report" >"%root%\report\report.txt" 2>"%root%\report\report.err"
call :status report 1
copy "%root%\report\report.txt" "%out%\report.txt" >nul
call :line report.txt "%root%\report\report.txt: skipped (output file)"
call :line report.txt "%root%\report\report.err: skipped (output file)"
call :line report.txt "%root%\report\variant A.exe: Win32.Quelder.A@mm cleaned"

rem --backup twice into one folder in the scanned tree, which the first run makes: each run's
rem copy kept under a name of its own, and the folder never scanned.
copy "%root%\twice\variant A.exe" "%out%\pristine A.exe" >nul
"%scan%" --backup "%root%\twice\bk\made" "%root%\twice" >"%out%\twice-1.txt" 2>"%out%\twice-1.err"
call :status twice-1 1
copy /y "%out%\pristine A.exe" "%root%\twice\variant A.exe" >nul
"%scan%" --backup "%root%\twice\bk\made" "%root%\twice" >"%out%\twice-2.txt" 2>"%out%\twice-2.err"
call :status twice-2 1
call :line twice-2.txt "%root%\twice\bk\made: skipped (backup folder)"
call :line twice-2.txt "%root%\twice\variant A.exe: Win32.Quelder.A@mm cleaned"

rem 1: found and reported, then found and cleaned; afterwards nothing is found.
"%scan%" --no-repair "%root%\found" >"%out%\found-report.txt" 2>"%out%\found-report.err"
call :status found-report 1
call :line found-report.txt "%root%\found\variant A.exe: Win32.Quelder.A@mm found"
call :line found-report.txt "%root%\found\variant B.exe: Win32.Quelder.B@mm found"
call :line found-report.txt "%root%\found\both variants.exe: Win32.Quelder.A@mm found"
call :line found-report.txt "%root%\found\both variants.exe: Win32.Quelder.B@mm found"
"%scan%" -x --no-repair --json "%root%\found" >"%out%\found-json.txt" 2>"%out%\found-json.err"
call :status found-json 1
rem What the scan read is counted, where the system counts it (from Windows 2000 on).
"%check%" "%out%\found-json.txt" 1 bytes_read
if errorlevel 1 call :fail found-json "the JSON lines"
"%scan%" "%root%\found" >"%out%\found-repair.txt" 2>"%out%\found-repair.err"
call :status found-repair 1
call :line found-repair.txt "%root%\found\variant A.exe: Win32.Quelder.A@mm cleaned"
call :line found-repair.txt "%root%\found\variant B.exe: Win32.Quelder.B@mm cleaned"
call :line found-repair.txt "%root%\found\both variants.exe: Win32.Quelder.A@mm cleaned"
call :line found-repair.txt "%root%\found\both variants.exe: Win32.Quelder.B@mm cleaned"
"%scan%" --no-repair --json "%root%\found" >"%out%\found-after.txt" 2>"%out%\found-after.err"
call :status found-after 0
"%check%" "%out%\found-after.txt" 0
if errorlevel 1 call :fail found-after "the JSON lines"

rem 2: a program that another process holds so that nobody may read it has not been checked.
"%scan%" "%root%\unreadable" >"%out%\unreadable.txt" 2>"%out%\unreadable.err"
call :status unreadable 2
call :line unreadable.txt "%root%\unreadable\held.exe: skipped (in use)"

rem 0: files held so that name no program (the paging file, a registry hive) are counted, and
rem leave the status as it is.
"%scan%" "%root%\inuse" >"%out%\inuse.txt" 2>"%out%\inuse.err"
call :status inuse 0
call :line inuse.txt "%root%\inuse\pagefile.sys: skipped (in use)"
call :line inuse.txt "%root%\inuse\NTUSER.DAT: skipped (in use)"
call :line inuse.txt "In use, not examined:     2 (0 named as programs)"

rem 3: a program in use is cleaned at the next start; 3 wins over 1.
"%scan%" "%root%\locked" >"%out%\locked.txt" 2>"%out%\locked.err"
call :status locked 3
call :line locked.txt "%root%\locked\in use A.exe: Win32.Quelder.A@mm will be cleaned at startup"
call :line locked.txt "%root%\locked\plain B.exe: Win32.Quelder.B@mm cleaned"
call :line locked.txt "Cleaned at next start:    1"
rem A second run while the program is still in use says so again, and records it once.
"%scan%" "%root%\locked" >"%out%\locked-again.txt" 2>"%out%\locked-again.err"
call :status locked-again 3
call :line locked-again.txt "%root%\locked\in use A.exe: Win32.Quelder.A@mm will be cleaned at startup"

rem 2 wins over 3.
"%scan%" --json "%root%\mixed" >"%out%\mixed.txt" 2>"%out%\mixed.err"
call :status mixed 2
"%check%" "%out%\mixed.txt" 2
if errorlevel 1 call :fail mixed "the JSON lines"
call :line mixed.txt "will be cleaned at startup"
"%check%" "%out%\mixed.txt" 2 "skipped:in use" in_use_programs=1
if errorlevel 1 call :fail mixed "no program in use"

if %failed%==0 echo console_cases: every case held
exit /b %failed%

rem CASE EXPECTED: the exit status of the case just run.
:status
set got=%ERRORLEVEL%
if not "%got%"=="%2" call :fail %1 "exit status %got%, not %2"
exit /b 0

rem FILE TEXT: FILE (in ROOT\out) holds a line with TEXT.
:line
find %2 "%out%\%~1" >nul
if errorlevel 1 call :fail %~1 "no line with %~2"
exit /b 0

rem FILE TEXT: FILE (in ROOT\out) holds no line with TEXT.
:noline
find %2 "%out%\%~1" >nul
if not errorlevel 1 call :fail %~1 "a line with %~2"
exit /b 0

:fail
echo console_cases: %~1: %~2
set failed=1
exit /b 0
