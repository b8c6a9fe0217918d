/*
 * Finds packaged assets by id and loads them through the platform layer. `initialize` fills shared
 * tables from the fixed sound list, and the lookups run it first, so callers need no set-up call
 * of their own. A getter then checks the id's type or presence, loads from the path in the name
 * table, and for an id it cannot serve writes a trace and answers null. `staticClass` offers the
 * same functions and tables to the runtime under a class path.
 */
#include "framework/nme/installer/Assets.h"

#include <array>

#include "platform/io/Files.h"
#include "runtime/Function.h"
#include "runtime/Trace.h"

namespace orv::nme::installer {

namespace {

/// The packaged sounds below "content/sound/", in ascending byte order of their ids.
constexpr std::array<const char*, 152> kAssetSounds = {
    "altarAphroditeBoost.ogg", "altarHermesBoost.ogg", "altarRepaired.ogg", "altarZeusBoost.ogg",
    "ambient/coast.ogg", "ambient/desert.ogg", "ambient/forest.ogg", "ambient/hades1.ogg", "ambient/hades2.ogg",
    "ambient/hyper1.ogg", "ambient/hyper2.ogg", "ambient/lava.ogg", "ambient/waterfall.ogg", "bear.ogg",
    "bigItem.ogg", "blockageRepaired.ogg", "bolid.ogg", "bonusTimeExpired.ogg", "build.ogg",
    "buildingRepaired.ogg", "buildingRepaired_vo.ogg", "buildingUpgraded.ogg", "buildingUpgraded_vo.ogg",
    "buttonClick.ogg", "buttonOver.ogg", "buttonOver.wav", "caveGuard.ogg", "caveMaster.ogg",
    "caveMasterMagic.ogg", "caveMerchant.ogg", "centaur.ogg", "cerberus.ogg", "chop.ogg", "cliffBroken.ogg",
    "colossusBroken.ogg", "colossusCrack.ogg", "colossusHandBroken.ogg", "crabe.ogg", "cyclops.ogg",
    "depotComplete.ogg", "depotFull.ogg", "dog.ogg", "dog2.ogg", "dragonFight.ogg", "dragonFlame.ogg",
    "elephant.ogg", "elk.ogg", "enemyLeader.ogg", "entranceComplete.ogg", "fish.ogg", "gardenBoost.ogg",
    "gold.ogg", "goldenSheep.ogg", "grainFarmBoost.ogg", "greekMerchant.ogg", "greekWarrior.ogg",
    "griffinComplete.ogg", "hack.ogg", "houseComplete.ogg", "hydra.ogg", "hyperFishingPlace.ogg",
    "hyperMerchant.ogg", "kraken.ogg", "levelFailure.ogg", "levelSuccess1Star.ogg", "levelSuccess2Stars.ogg",
    "levelSuccess3Stars.ogg", "lightning.ogg", "lion.ogg", "loggerBoost.ogg", "magic.ogg", "magicOld.ogg",
    "mana.ogg", "mapButtonOver.ogg", "meat.ogg", "mechHandsComplete.ogg", "medal_scores.ogg", "melting.ogg",
    "minotaur.ogg", "music/episode1track0.ogg", "music/episode1track1.ogg", "music/episode1track2.ogg",
    "music/episode2track0.ogg", "music/episode2track1.ogg", "music/episode2track2.ogg",
    "music/episode3track0.ogg", "music/episode3track1.ogg", "music/episode3track2.ogg",
    "music/episode4track0.ogg", "music/episode4track1.ogg", "music/episode4track2.ogg",
    "music/episode5track0.ogg", "music/episode5track1.ogg", "music/episode5track2.ogg", "music/menuTrack.ogg",
    "music/menuTrack.wav", "music/track01.ogg", "music/track01.wav", "music/track02.ogg", "music/track02.wav",
    "music/track03.ogg", "music/track03.wav", "music/track04.ogg", "music/track04.wav", "music/track05.ogg",
    "music/track05.wav", "nereidComplete.ogg", "octopus.ogg", "octopus2.ogg", "palaceComplete.ogg",
    "palmStage1.ogg", "palmStage2.ogg", "persianFisherman.ogg", "persianMerchant.ogg", "persianWarrior.ogg",
    "phoenix.ogg", "phoenixStone.ogg", "pineDown.ogg", "platformMove.ogg", "platformRise.ogg",
    "platformStop.ogg", "platformSwitch.ogg", "poseidonComplete.ogg", "productionCycle.ogg",
    "prophecyStone.ogg", "quarryBoost.ogg", "rain.ogg", "ramDeviceHit.ogg", "repairBuilding.ogg",
    "repairStone.ogg", "repairWooden.ogg", "resourceCollected.ogg", "runningMan.ogg", "runningManHidden.ogg",
    "runningWoman.ogg", "runningWomanHidden.ogg", "seabedRise.ogg", "sheepFarmBoost.ogg", "shipFire.ogg",
    "soul.ogg", "starGranted.ogg", "stoneGate.ogg", "taskComplete.ogg", "telamon.ogg", "thorComplete.ogg",
    "thunder.ogg", "troll.ogg", "waterfall.ogg", "wolf.ogg", "workerIn.ogg", "workerOut.ogg", "wrongClick.ogg",
};

// The state behind all functions here. `resourceNames` maps an id to its path and `resourceTypes`
// the same id to its type, so an entry needs both to be loadable as a sound or image.
struct AssetTables {
  Ref<rt::Dict> cachedBitmapData = rt::Dict::makeHash();
  bool initialized = false;
  Ref<rt::Dict> libraryTypes = rt::Dict::makeHash();
  Ref<rt::Dict> resourceNames = rt::Dict::makeHash();
  Ref<rt::Dict> resourceTypes = rt::Dict::makeHash();
};

// Made on first use and never destroyed. The registered class keeps the address of `initialized`,
// so the tables must stay where they are until the program ends.
AssetTables& assetTables() {
  static auto* t = new AssetTables();
  return *t;
}

std::string assetQuoted(const std::string& s) { return "\"" + s + "\""; }

/// The type of an id in lower case, or "" when the id is not in the manifest.
std::string assetTypeOf(const std::string& id) {
  Value t = assetTables().resourceTypes->get(rt::Sym(id));
  // A missing id gives no string and so "", which equals none of the types the getters compare
  // with.
  if (!t.isString()) return "";
  std::string lower = t.str();
  // Only the letters A to Z change, independent of the locale: "SOUND" becomes "sound", and other
  // bytes stay as they are.
  for (char& ch : lower) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
  return lower;
}

// Callers make sure the id is in the tables first; this function does not report an unknown one.
std::string assetPathOf(const std::string& id) { return toString(assetTables().resourceNames->get(rt::Sym(id))); }

/// The asset-library trace for an id with ":" whose library is unknown; nothing for a known one.
void assetTraceLibrary(const std::string& id) {
  // For "ui:button" the colon is at 2, so the library is "ui". An id without a colon, which
  // `getMovieClip` may pass, is taken whole as the library name.
  std::string library = id.substr(0, id.find(':'));
  if (!assetTables().libraryTypes->exists(rt::Sym(library))) {
    ORV_TRACE("[nme.Assets] There is no asset library named " + assetQuoted(library));
  }
}

}  // namespace

void Assets::initialize() {
  AssetTables& t = assetTables();
  // Later calls return here, so entries added to the tables afterwards are not overwritten.
  if (t.initialized) return;
  for (const char* name : kAssetSounds) {
    // The id is also the path: "bear.ogg" is entered as "content/sound/bear.ogg" in both roles,
    // with the type "sound".
    std::string id = std::string("content/sound/") + name;
    t.resourceNames->set(rt::Sym(id), Value(id));
    t.resourceTypes->set(rt::Sym(id), Value("sound"));
  }
  t.initialized = true;
}

// Answers null for an id that is not in the table, without a trace.
Value Assets::getResourceName(const std::string& id) {
  initialize();
  return assetTables().resourceNames->get(rt::Sym(id));
}

Ref<platform::Sound> Assets::getSound(const std::string& id) {
  initialize();
  std::string type = assetTypeOf(id);
  // Sounds and music load alike here; the mixer decides how to play them.
  if (type == "sound" || type == "music") return platform::Sound::fromFile(assetPathOf(id));
  ORV_TRACE("[nme.Assets] There is no Sound asset with an ID of " + assetQuoted(id));
  return nullptr;
}

// With `useCache` false the cache is neither read nor written, so the image is loaded anew and a
// cached one stays as it was.
Ref<platform::BitmapData> Assets::getBitmapData(const std::string& id, bool useCache) {
  initialize();
  // `initialize` enters nothing but sounds, so this branch is taken only for ids that were added
  // to the shared tables with the type "image".
  if (assetTypeOf(id) == "image") {
    AssetTables& t = assetTables();
    if (useCache) {
      if (auto* cached = t.cachedBitmapData->get(rt::Sym(id)).as<platform::BitmapData>()) return cached;
    }
    Ref<platform::BitmapData> image = platform::BitmapData::load(assetPathOf(id));
    if (useCache) t.cachedBitmapData->set(rt::Sym(id), Value(image));
    return image;
  }
  // A colon marks an id that belongs to a library, and for those the trace names the library
  // instead of the whole id.
  if (id.find(':') != std::string::npos) {
    assetTraceLibrary(id);
  } else {
    ORV_TRACE("[nme.Assets] There is no BitmapData asset with an ID of " + assetQuoted(id));
  }
  return nullptr;
}

Ref<platform::ByteArray> Assets::getBytes(const std::string& id) {
  initialize();
  // Only presence counts here, not the type, so the bytes of a sound can be read as well. Each
  // call reads the file again.
  if (!assetTables().resourceNames->exists(rt::Sym(id))) {
    ORV_TRACE("[nme.Assets] There is no String or ByteArray asset with an ID of " + assetQuoted(id));
    return nullptr;
  }
  return platform::ByteArray::make(platform::Files::readBytes(assetPathOf(id)));
}

// Null means that the id is unknown; `getBytes` has already written the trace in that case.
Value Assets::getText(const std::string& id) {
  Ref<platform::ByteArray> bytes = getBytes(id);
  return bytes ? Value(bytes->text()) : Value();
}

Value Assets::getFont(const std::string& id) {
  initialize();
  // No entry has the type "font"; a font entry would need an engine font, which we do not have.
  ORV_TRACE("[nme.Assets] There is no Font asset with an ID of " + assetQuoted(id));
  return Value();
}

Value Assets::getMovieClip(const std::string& id) {
  initialize();
  // No clip is ever made: the answer is null for every id, and the trace appears only when the
  // library is unknown.
  assetTraceLibrary(id);
  return Value();
}

// These hand out the shared tables themselves, not copies, so a change made through them affects
// the next lookup.
Ref<rt::Dict> Assets::cachedBitmapData() { return assetTables().cachedBitmapData; }
bool Assets::initialized() { return assetTables().initialized; }
Ref<rt::Dict> Assets::libraryTypes() { return assetTables().libraryTypes; }
Ref<rt::Dict> Assets::resourceNames() { return assetTables().resourceNames; }
Ref<rt::Dict> Assets::resourceTypes() { return assetTables().resourceTypes; }

const rt::ClassInfo& Assets::staticClass() {
  // The function-local static runs the set-up once, on the first call; later calls return the same
  // information.
  static const rt::ClassInfo& info = []() -> const rt::ClassInfo& {
    auto* ci = new rt::ClassInfo("nme.installer.Assets", nullptr);
    // The builder needs an object type, but everything registered here is static, so this empty
    // one merely fills the place.
    struct Never : rt::Object {};
    rt::ClassBuilder<Never> c(*ci);
    c.staticMethod("initialize", [] { Assets::initialize(); })
        .staticMethod("getResourceName", [](std::string id) { return Assets::getResourceName(id); })
        .staticMethod("getSound", [](std::string id) { return Value(Assets::getSound(id)); })
        .staticMethod("getBitmapData", [](std::string id, Value useCache) {
          // An argument left out arrives as null and counts as true, so callers through the
          // runtime use the cache unless they pass false.
          return Value(Assets::getBitmapData(id, useCache.isNull() || toBool(useCache)));
        })
        .staticMethod("getBytes", [](std::string id) { return Value(Assets::getBytes(id)); })
        .staticMethod("getText", [](std::string id) { return Assets::getText(id); })
        .staticMethod("getFont", [](std::string id) { return Assets::getFont(id); })
        .staticMethod("getMovieClip", [](std::string id) { return Assets::getMovieClip(id); });
    // The flag is bound by address, so a reader sees it change after `initialize`. The tables can
    // be constants because the dictionaries are filled in place and never replaced.
    c.staticField("initialized", &assetTables().initialized)
        .staticConstant("cachedBitmapData", Value(Assets::cachedBitmapData()))
        .staticConstant("libraryTypes", Value(Assets::libraryTypes()))
        .staticConstant("resourceNames", Value(Assets::resourceNames()))
        .staticConstant("resourceTypes", Value(Assets::resourceTypes()));
    // Added last, when every method and field is in place, so the registry does not hand out a
    // half-built class.
    rt::Registry::instance().add(*ci);
    return *ci;
  }();
  return info;
}

}  // namespace orv::nme::installer
