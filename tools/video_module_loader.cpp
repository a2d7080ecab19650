// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/video_module_loader.h"

#include <filesystem>

#include "platform/loadable_module.h"
#include "platform/printable_name.h"

namespace {

const QvVideoModule* loaded = nullptr;

// shown names the module in the messages: the file, or where it was looked for.
const QvVideoModule* Load(const std::string& path, const std::string& shown, std::string& error) {
  if (loaded != nullptr) return loaded;
  // A module that does not fit fails here and not in mid-video; FFmpeg's names stay out of
  // the renderer's.
  std::string reason;
  LoadableModule* handle = LoadModule(path, reason);
  if (handle == nullptr) {
    error = shown + " cannot be loaded: " + PrintableHostName(reason);
    return nullptr;
  }
  auto entry = reinterpret_cast<QvVideoModuleEntry>(ModuleSymbol(handle, QV_VIDEO_MODULE_ENTRY));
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
  UnloadModule(handle);
  return nullptr;
}

}  // namespace

const QvVideoModule* LoadVideoModuleAt(const std::string& path, std::string& error) {
  return Load(path, "the video module " + PrintableHostName(path), error);
}

const QvVideoModule* LoadVideoModule(std::string& error) {
  if (loaded != nullptr) return loaded;
  if (!HostLoadsModules()) {
    error = "the web build has no video module " QV_VIDEO_MODULE_FILE;
    return nullptr;
  }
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
