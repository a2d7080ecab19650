// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/loadable_module.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <filesystem>

namespace {

// The loader's reason usually begins with the file's name.
std::string LoaderReason(const std::string& path) {
  const char* text = dlerror();
  std::string reason = text != nullptr ? text : "unknown reason";
  if (reason.size() > path.size() + 2 && reason.compare(0, path.size() + 2, path + ": ") == 0)
    reason.erase(0, path.size() + 2);
  return reason;
}

}  // namespace

bool HostLoadsModules() {
#ifdef __EMSCRIPTEN__
  return false;
#else
  return true;
#endif
}

LoadableModule* LoadModule(const std::string& path, std::string& reason) {
#ifdef __EMSCRIPTEN__
  // The web build is linked without emscripten's module support, whose dlopen would end the
  // whole run instead of failing.
  (void)path;
  reason = "the web build loads no modules";
  return nullptr;
#else
  // Every symbol now, so that a module that does not fit fails here and not in mid-use.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) reason = LoaderReason(path);
  return static_cast<LoadableModule*>(handle);
#endif
}

void* ModuleSymbol(LoadableModule* module, const char* name) {
  dlerror();
  return dlsym(module, name);
}

void UnloadModule(LoadableModule* module) { dlclose(module); }

std::string RunningBinaryFolder() {
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return {};
  return std::filesystem::path(std::string(buffer, static_cast<size_t>(length))).parent_path().string();
}
