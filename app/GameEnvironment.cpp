#include "app/GameEnvironment.h"

#include <iostream>
#include <memory>

#include "app/DemoBehaviours.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Layout.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/net/Reachability.h"
#include "engine/platform/Files.h"
#include "engine/platform/Paths.h"
#include "engine/platform/PhotoPicker.h"
#include "engine/render/sdl/Gallery.h"
#include "engine/render/sdl/MixerAudio.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "game/GameSetup.h"
#include "game/foundation/DataDirectory.h"
#include "game/foundation/DebugSettings.h"
#include "game/foundation/RecordTransaction.h"
#include "game/common/SoundManager.h"
#include "game/server/ServerSettings.h"
#include "game/ui/HouseRewardVideo.h"
#include "game/ui/SaveFailureNotice.h"

namespace vexilora {

void GameEnvironment::SetUpEngine(const AppOptions& options) {
  engine::Resources::SetAssetsRoot(VEX_ASSETS_DIR);
  engine::Resources::SetGeneratedRoot(VEX_GENERATED_ASSETS_DIR);
  if (options.headless)
    engine::Clock::Instance().UseVirtualTime(options.now);
  else
    engine::Clock::Instance().UseRealTime(options.now);
  if (options.seed) engine::Random::Shared().Seed(*options.seed);
  RegisterBehaviours();
  RegisterDemoBehaviours();
  engine::RegisterGalleryBehaviour();
}

bool GameEnvironment::StartInWindow(engine::WindowRenderer& window, const AppOptions& options) {
  engine::Engine::Instance().SetRenderer(&window);
  // The sound player plays through the sound card (silently without one);
  // every sound player a scene brings shares the one source.
  std::shared_ptr<engine::AudioSource> audio = engine::MixerAudio::Create();
  engine::BehaviourRegistry::Register("SoundManager", [audio] { return std::make_unique<SoundManager>(audio); });
  // In a window the player picks photos with the platform's chooser;
  // headless runs are answered by automation's `pick`.
  engine::PhotoPicker::Install();
  try {
    engine::SceneManager::LoadNow(options.scene);
  } catch (const engine::LayoutError& e) {
    std::cerr << "cannot start on scene \"" << options.scene << "\": " << e.what() << "\n";
    engine::Engine::Instance().SetRenderer(nullptr);
    return false;
  }
  return true;
}

bool GameEnvironment::Prepare(const AppOptions& options) {
  engine::Log::SetDisplayLog(DebugSettings::displayLog);
  if (!options.dataDir.empty()) engine::Paths::SetDataDir(options.dataDir);
  if (!options.cacheDir.empty()) engine::Paths::SetCacheDir(options.cacheDir);
  // A save cut short by a kill leaves its temporary file behind; this process
  // has written nothing yet, so whatever temporary file is there is a leftover.
  engine::Files::RemoveLeftoverTemporaries(engine::Paths::DataDir());
  // A commit of several records that a stop cut short is finished before
  // any record is read.
  RecordTransaction::Recover();
  const bool writable = DataDirectory::CheckWritable();
  if (!writable) engine::Log::Error("the data folder {} cannot be written: nothing can be saved", DataDirectory::Get());
  engine::Reachability::SetForcedOffline(options.offline);
  HouseRewardVideo::SetAdsEnabled(options.ads);
  return writable;
}

void GameEnvironment::Connect(const std::string& serverUrl, const std::string& imagesUrl, const AppOptions& options) {
  AppSettings::kServerUrl = serverUrl;
  while (!AppSettings::kServerUrl.empty() && AppSettings::kServerUrl.back() == '/') AppSettings::kServerUrl.pop_back();
  // The server's image store is "/images/" under its base URL unless it says otherwise.
  AppSettings::kS3Path = imagesUrl.empty() ? AppSettings::kServerUrl + "/images/" : imagesUrl;
  if (!options.imagesUrl.empty()) {
    AppSettings::kS3Path = options.imagesUrl;
    if (AppSettings::kS3Path.back() != '/') AppSettings::kS3Path += '/';
  }
  SaveFailureNotice::Install();
}

}  // namespace vexilora
