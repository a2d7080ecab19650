// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/video_module_loader.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <filesystem>

#include "tools/printable_name.h"

namespace {

const QvVideoModule* loaded = nullptr;

// The loader's reason, without the file's name it usually begins with, which the message has.
std::string LoaderError(const std::string& path) {
  const char* text = dlerror();
  std::string reason = text != nullptr ? text : "unknown reason";
  if (reason.size() > path.size() + 2 && reason.compare(0, path.size() + 2, path + ": ") == 0)
    reason.erase(0, path.size() + 2);
  return PrintableHostName(reason);
}

std::string RunningBinaryFolder() {
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return {};
  return std::filesystem::path(std::string(buffer, static_cast<size_t>(length))).parent_path().string();
}

// shown names the module in the messages: the file, or where it was looked for.
const QvVideoModule* Load(const std::string& path, const std::string& shown, std::string& error) {
  if (loaded != nullptr) return loaded;
  // Every symbol now, so that a module that does not fit fails here and not in mid-video;
  // FFmpeg's names stay out of the renderer's.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    error = shown + " cannot be loaded: " + LoaderError(path);
    return nullptr;
  }
  dlerror();
  auto entry = reinterpret_cast<QvVideoModuleEntry>(dlsym(handle, QV_VIDEO_MODULE_ENTRY));
  const QvVideoModule* module = entry != nullptr ? entry() : nullptr;
  if (module == nullptr) {
    error = shown + " has no entry " QV_VIDEO_MODULE_ENTRY;
  } else if (module->version != QV_VIDEO_MODULE_VERSION) {
    error = shown + " is of version " + std::to_string(module->version) + ", this renderer needs version " +
            std::to_string(QV_VIDEO_MODULE_VERSION);
  } else {
    // Never unloaded: FFmpeg keeps threads and tables until the process ends.
    loaded = module;
    return loaded;
  }
  dlclose(handle);
  return nullptr;
}

}  // namespace

const QvVideoModule* LoadVideoModuleAt(const std::string& path, std::string& error) {
  return Load(path, "the video module " + PrintableHostName(path), error);
}

const QvVideoModule* LoadVideoModule(std::string& error) {
  if (loaded != nullptr) return loaded;
  const std::string folder = RunningBinaryFolder();
  if (folder.empty()) {
    error = "the video module " QV_VIDEO_MODULE_FILE " cannot be found: /proc/self/exe does not name the renderer";
    return nullptr;
  }
  const std::filesystem::path beside = std::filesystem::path(folder) / QV_VIDEO_MODULE_FILE;
  const std::filesystem::path installed =
      (std::filesystem::path(folder) / QV_VIDEO_MODULE_FROM_BINDIR / QV_VIDEO_MODULE_FILE).lexically_normal();
  // The first that exists is the one meant; a broken one there is reported, not passed over.
  std::error_code code;
  if (std::filesystem::exists(beside, code)) return LoadVideoModuleAt(beside.string(), error);
  if (std::filesystem::exists(installed, code)) return LoadVideoModuleAt(installed.string(), error);
  return Load(installed.string(),
              "the video module " QV_VIDEO_MODULE_FILE ", looked for in " + PrintableHostName(folder) + " and in " +
                  PrintableHostName(installed.parent_path().string()) + ",",
              error);
}
