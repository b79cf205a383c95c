// Starting a program under test (the sample host) as a child of the test, with the test's
// environment and a few variables of its own.
#pragma once

#include <spawn.h>
#include <sys/types.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

extern char **environ;

// This process's environment with `overrides` ("NAME=value") in place of the variables they
// name.
inline std::vector<std::string> ProgramEnvironment(const std::vector<std::string> &overrides) {
  std::vector<std::string> env = overrides;
  for (char **e = environ; *e; ++e) {
    const std::string variable = *e;
    bool overridden = false;
    for (const std::string &o : overrides) overridden = overridden || variable.rfind(o.substr(0, o.find('=') + 1), 0) == 0;
    if (!overridden) env.push_back(variable);
  }
  return env;
}

// Starts `program` without arguments; its environment is this process's, with `overrides`
// in place of the variables they name. Its id, or 0 when it cannot start.
inline pid_t SpawnProgram(const std::string &program, const std::vector<std::string> &overrides) {
  std::vector<std::string> env = ProgramEnvironment(overrides);
  std::vector<char *> envp;
  for (std::string &e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  char *argv[] = {const_cast<char *>(program.c_str()), nullptr};
  pid_t pid = 0;
  return posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) == 0 ? pid : 0;
}

// As SpawnProgram, with `prepare` run in the child before the program starts (a limit, a
// cgroup to enter); a child whose `prepare` fails ends with status 127 before the program.
inline pid_t SpawnProgramPrepared(const std::string &program, const std::vector<std::string> &overrides,
                                  const std::function<bool()> &prepare) {
  std::vector<std::string> env = ProgramEnvironment(overrides);
  std::vector<char *> envp;
  for (std::string &e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  char *argv[] = {const_cast<char *>(program.c_str()), nullptr};
  const pid_t pid = fork();
  if (pid != 0) return pid < 0 ? 0 : pid;
  if (prepare()) execve(program.c_str(), argv, envp.data());
  _exit(127);
}
