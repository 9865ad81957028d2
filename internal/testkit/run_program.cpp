/*
 * Runs a program as a child process and collects its exit status and output. The child writes
 * straight to the two files, which are read back only after the wait, so there is no pipe to
 * drain. Windows takes one command line that has to be quoted, while other systems take the
 * arguments as a list.
 */
#include "internal/testkit/run_program.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#endif

#include "internal/base/native_path.h"
#include "internal/testkit/testkit.h"

#ifndef _WIN32
// POSIX leaves this declaration to the program; passing environ on lets the child see changes made
// with SetEnv.
extern "C" char** environ;
#endif

namespace testkit {

namespace {

std::string outputText(const std::string& path) {
  base::Bytes b = ReadFile(path);
  std::string s(b.begin(), b.end());
#ifdef _WIN32
  std::string lf;
  for (size_t i = 0; i < s.size(); ++i)
    if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) lf += s[i];
  s = lf;
#endif
  return s;
}

#ifdef _WIN32
std::wstring toWide(const std::string& s) { return base::PathFromUTF8(s).wstring(); }

// One argument as the C runtime splits a command line: quoted, with the backslashes before a quote
// doubled.
void appendQuoted(std::wstring& line, const std::wstring& arg) {
  line += L'"';
  size_t slashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    // Backslashes wait until the next character is known, since they need doubling only before a
    // quote, which takes one more for itself: a\"b becomes a\\\"b.
    line.append(c == L'"' ? 2 * slashes + 1 : slashes, L'\\');
    slashes = 0;
    line += c;
  }
  line.append(2 * slashes, L'\\');
  line += L'"';
}

HANDLE inheritable(const std::string& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  return CreateFileW(toWide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}
#endif

}  // namespace

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& out, const std::string& err) {
  ProgramRun run;
#ifdef _WIN32
  std::wstring line;
  appendQuoted(line, toWide(program));
  for (const std::string& a : args) {
    line += L' ';
    appendQuoted(line, toWide(a));
  }
  HANDLE in = inheritable("NUL", GENERIC_READ, OPEN_EXISTING);
  HANDLE o = inheritable(out, GENERIC_WRITE, CREATE_ALWAYS);
  HANDLE e = inheritable(err, GENERIC_WRITE, CREATE_ALWAYS);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in;
  si.hStdOutput = o;
  si.hStdError = e;
  PROCESS_INFORMATION pi{};
  // The handles reach the child only because inheritance is on both here and in inheritable.
  // CreateProcessW may write to the command line, hence the mutable buffer.
  const bool started = CreateProcessW(toWide(program).c_str(), line.data(), nullptr, nullptr, TRUE, 0,
                                      nullptr, nullptr, &si, &pi);
  CloseHandle(in);
  CloseHandle(o);
  CloseHandle(e);
  if (started) {
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(pi.hProcess, &code)) run.status = static_cast<int>(code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
#else
  // argv points into these strings, so argText must not change once the pointers are taken.
  std::vector<std::string> argText = {program};
  argText.insert(argText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argText) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  // These opens happen in the child, leaving the test's own streams alone.
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  }
  posix_spawn_file_actions_destroy(&files);
#endif
  run.out = outputText(out);
  run.err = outputText(err);
  return run;
}

}  // namespace testkit
