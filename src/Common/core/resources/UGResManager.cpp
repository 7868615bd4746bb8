/*
 * Turns resource definitions from the core configuration and the font file into created resources.
 * It also keeps the loaded set in step with named resource sets. TGResourceDef reads attributes
 * from whichever node it holds, and TGResourceRegistry maps type names to classes with parent
 * links. TGResManager turns a set's Include and Exclude rules into a definition list, keeps loaded
 * resources whose Id is on it, frees the rest and creates the missing ones. Afterwards it rebuilds
 * the sequence name index and releases loading memory. The index holds raw pointers into loaded
 * resources, so it is cleared before any resource is freed and rebuilt once the list is settled.
 */
#include "UGResManager.h"

#include "UGError.h"
#include "UGGraphicsDevice.h"
#include "UGMemory.h"
#include "UGNewXMLNode.h"
#include "UGSprite.h"
#include "UGStrings.h"
#include "UGTexturePack.h"

#include <algorithm>

namespace qm {

bool TGResourceDef::HasAttribute(const std::string& name) const {
    // Node wins when both are set; with neither set the answer is false, which makes every Def
    // reader below return its default.
    return Node ? Node->HasAttribute(name) : PlainNode && PlainNode->HasAttribute(name);
}

std::string TGResourceDef::GetString(const std::string& name) const {
    if (Node) {
        return Node->GetString(name);
    }
    if (!PlainNode) {
        throw EGError(Format("Attribute \"%s\" not found", name.c_str()));
    }
    return PlainNode->GetString(name);
}

std::string TGResourceDef::GetStringDef(const std::string& name, const std::string& def) const {
    // Checking first keeps a missing attribute from reaching GetString, which would raise instead
    // of giving def.
    return HasAttribute(name) ? GetString(name) : def;
}

bool TGResourceDef::GetBoolDef(const std::string& name, bool def) const {
    // The default handling is left to the node's own reader; with no node at all, def comes back
    // unchanged.
    return Node ? Node->GetBoolDef(name, def) : PlainNode ? PlainNode->GetBoolDef(name, def) : def;
}

double TGResourceDef::GetFloat(const std::string& name) const {
    if (Node) {
        return Node->GetFloat(name);
    }
    if (!PlainNode) {
        throw EGError(Format("Attribute \"%s\" not found", name.c_str()));
    }
    return PlainNode->GetFloat(name);
}

double TGResourceDef::GetFloatDef(const std::string& name, double def) const {
    return HasAttribute(name) ? GetFloat(name) : def;
}

int32_t TGResourceDef::GetInt(const std::string& name) const {
    if (Node) {
        return Node->GetInt(name);
    }
    if (!PlainNode) {
        throw EGError(Format("Attribute \"%s\" not found", name.c_str()));
    }
    return PlainNode->GetInt(name);
}

int32_t TGResourceDef::GetIntDef(const std::string& name, int32_t def) const {
    return HasAttribute(name) ? GetInt(name) : def;
}

std::vector<TGResourceDef> TGResourceDef::Children(const std::string& tag) const {
    std::vector<TGResourceDef> result;
    if (Node) {
        PGXMLCollection children = Node->GetCollection(tag);
        for (size_t i = 0; i < children->Count(); ++i) {
            // Children inherit the parent's Id and Type, so their errors and Location() name the
            // resource they belong to, not the child element.
            result.push_back({Id, Type, children->GetItem(i), nullptr});
        }
    } else if (PlainNode) {
        const TGNewXMLCollection& children = PlainNode->GetCollection(tag);
        for (size_t i = 0; i < children.Count(); ++i) {
            // The child points into the font node's collection, so it is usable only while that
            // node lives.
            result.push_back({Id, Type, nullptr, &children.GetItem(i)});
        }
    }
    return result;
}

std::string TGResourceDef::Location() const {
    // Element paths carry no index, so the Id tells which of the many resources it is.
    if (Node) {
        return Format("%s \"%s\"", Node->GetLocation().c_str(), Id.c_str());
    }
    // Font-file definitions carry no element path, so a fixed prefix plus the Id is all the
    // message can give.
    return Format("lang/Fonts: Resource \"%s\"", Id.c_str());
}

bool TGResourceClass::IsOrDerivesFrom(const TGResourceClass* other) const {
    // The walk starts at this class, so a class counts as deriving from itself; a null other never
    // matches.
    for (const TGResourceClass* cls = this; cls; cls = cls->Parent) {
        if (cls == other) {
            return true;
        }
    }
    return false;
}

TGResourceRegistry& TGResourceRegistry::Instance() {
    // Built on first call and shared by every manager in the process.
    static TGResourceRegistry registry;
    return registry;
}

const TGResourceClass& TGResourceRegistry::Register(
    const std::string& typeName, const std::string& parentTypeName,
    std::function<std::unique_ptr<TGResource>(const TGResContextRec&, const TGResourceDef&)> create) {
    // A repeat registration returns the existing class untouched, so a different parent or factory
    // passed later is ignored.
    if (const TGResourceClass* existing = Find(typeName)) {
        return *existing;
    }
    auto cls = std::make_unique<TGResourceClass>();
    cls->TypeName = typeName;
    // The parent must already be registered: ResolveClass raises otherwise, and nothing is added
    // for this name.
    cls->Parent = parentTypeName.empty() ? nullptr : &ResolveClass(parentTypeName);
    cls->Create = std::move(create);
    FClasses.push_back(std::move(cls));
    return *FClasses.back();
}

const TGResourceClass* TGResourceRegistry::Find(const std::string& typeName) const {
    for (const auto& cls : FClasses) {
        if (cls->TypeName == typeName) {
            return cls.get();
        }
    }
    return nullptr;
}

const TGResourceClass& TGResourceRegistry::ResolveClass(const std::string& typeName) const {
    const TGResourceClass* cls = Find(typeName);
    if (!cls) {
        throw EGError("TGResource.ResolveClass",
                      Format("Resource type \"%s\" not registered", typeName.c_str()));
    }
    return *cls;
}

namespace {

// The class of a type named in the data, with an error saying where the name was written.
const TGResourceClass& ResolveClassAt(const std::string& typeName, const std::string& location) {
    if (const TGResourceClass* cls = TGResourceRegistry::Instance().Find(typeName)) {
        return *cls;
    }
    throw EGError("TGResource.ResolveClass",
                  Format("%s: Resource type \"%s\" not registered", location.c_str(), typeName.c_str()));
}

} // namespace

const TGResourceClass& TGResManager::ResolveDefinitionClass(const TGResourceDef& def) {
    // The definition's Location() goes into the message, so an unknown type points at the element
    // that named it.
    return ResolveClassAt(def.Type, def.Location());
}

const TGResourceClass& TGResManager::ResolveRuleClass(const PGXMLNode& rule) {
    return ResolveClassAt(rule->GetString("ResType"), rule->GetLocation());
}

std::string TGResManager::ConfigLocation() const {
    return FContext.Config ? FContext.Config->GetLocation() : std::string("no configuration");
}

TGResource::TGResource(const TGResContextRec& context, const TGResourceDef& def)
    : FId(def.Id), FClass(&TGResourceRegistry::Instance().ResolveClass(def.Type)), FContext(context) {}

TGResource::~TGResource() = default;

TGResManager::TGResManager(TGResContextRec context) : FContext(std::move(context)) {
    // Resources copy this context when created, so setting the pointer here lets each of them
    // reach this manager.
    FContext.ResManager = this;
}

TGResManager::~TGResManager() {
    // Cleared before any resource goes, since the index points at sequences those resources own.
    FSequenceIndex.clear();
    // Freed in load order, as they were loaded.
    for (auto& resource : FResources) {
        resource.reset();
    }
    FResources.clear();
}

std::vector<TGResourceDef> TGResManager::AllDefinitions() const {
    std::vector<TGResourceDef> result;
    if (FContext.Config) {
        PGXMLCollection resources = FContext.Config->GetCollection("Resource");
        for (size_t i = 0; i < resources->Count(); ++i) {
            PGXMLNode node = resources->GetItem(i);
            result.push_back({node->GetString("Id"), node->GetString("Type"), node, nullptr});
        }
    }
    if (FContext.Fonts) {
        const TGNewXMLCollection& resources = FContext.Fonts->GetCollection("Resource");
        for (size_t i = 0; i < resources.Count(); ++i) {
            const TGNewXMLNode& node = resources.GetItem(i);
            result.push_back({node.GetString("Id"), node.GetString("Type"), nullptr, &node});
        }
    }
    return result;
}

std::vector<TGResourceDef> TGResManager::UpdateResources(const std::string& setName) const {
    std::vector<TGResourceDef> list;
    if (setName.empty()) {
        // An empty list makes SetResourceSet("") free every loaded resource.
        return list;
    }
    PGXMLNode set;
    PGXMLCollection sets =
        FContext.Config ? FContext.Config->GetCollection("ResourceSet") : EmptyXMLCollection();
    for (size_t i = 0; i < sets->Count(); ++i) {
        // No break: when several sets share a name, the last one in the file is used.
        if (sets->GetItem(i)->GetString("Name") == setName) {
            set = sets->GetItem(i);
        }
    }
    if (!set) {
        throw EGError("TGResManager.UpdateResources",
                      Format("%s: ResourceSet \"%s\" not found", ConfigLocation().c_str(), setName.c_str()));
    }
    // Every definition is resolved up front, so an unregistered type anywhere in either file fails
    // the whole set, even if no rule touches it.
    std::vector<TGResourceDef> definitions = AllDefinitions();
    std::vector<const TGResourceClass*> classes;
    for (const TGResourceDef& def : definitions) {
        classes.push_back(&ResolveDefinitionClass(def));
    }
    auto matches = [&](const PGXMLNode& rule, size_t index, const TGResourceClass& wanted) {
        std::string path = rule->GetStringDef("Path", "");
        // Path is a case-sensitive prefix of the Id, and derived types match too. For example,
        // Include ResType="SeqPool" Path="menu" takes "menu_bg" and "menuitems". An Exclude with
        // Path="menu_b" then removes "menu_bg".
        return (path.empty() || definitions[index].Id.compare(0, path.size(), path) == 0) &&
               classes[index]->IsOrDerivesFrom(&wanted);
    };
    std::vector<const TGResourceClass*> listClasses;
    PGXMLCollection includes = set->GetCollection("Include");
    for (size_t r = 0; r < includes->Count(); ++r) {
        PGXMLNode rule = includes->GetItem(r);
        const TGResourceClass& wanted = ResolveRuleClass(rule);
        for (size_t i = 0; i < definitions.size(); ++i) {
            if (!matches(rule, i, wanted)) {
                continue;
            }
            bool present = false;
            for (size_t k = 0; k < list.size(); ++k) {
                // A duplicate needs both the same class and the same Id, so one Id defined under
                // two types enters the list twice.
                present = present || (listClasses[k] == classes[i] && list[k].Id == definitions[i].Id);
            }
            if (!present) {
                list.push_back(definitions[i]);
                listClasses.push_back(classes[i]);
            }
        }
    }
    PGXMLCollection excludes = set->GetCollection("Exclude");
    for (size_t r = 0; r < excludes->Count(); ++r) {
        PGXMLNode rule = excludes->GetItem(r);
        const TGResourceClass& wanted = ResolveRuleClass(rule);
        for (size_t i = 0; i < definitions.size(); ++i) {
            if (!matches(rule, i, wanted)) {
                continue;
            }
            // Walking backwards keeps the indices still to visit valid after each erase.
            for (size_t k = list.size(); k-- > 0;) {
                if (listClasses[k] == classes[i] && list[k].Id == definitions[i].Id) {
                    list.erase(list.begin() + static_cast<std::ptrdiff_t>(k));
                    listClasses.erase(listClasses.begin() + static_cast<std::ptrdiff_t>(k));
                }
            }
        }
    }
    return list;
}

std::unique_ptr<TGResource> TGResManager::Create(const TGResourceDef& def) const {
    const TGResourceClass& cls = ResolveDefinitionClass(def);
    if (!cls.Create) {
        throw EGError("TGResManager.Create",
                      Format("%s: resource \"%s\" has the abstract type \"%s\"", def.Location().c_str(),
                             def.Id.c_str(), def.Type.c_str()));
    }
    // The factory receives this manager's context, which the resource keeps as its own copy.
    return cls.Create(FContext, def);
}

std::shared_ptr<TGTexturePack> TGResManager::SharedAtlas(int format) {
    if (!FContext.Device) {
        throw EGError("TGResManager.SharedAtlas", "no graphics device");
    }
    // operator[] makes an empty slot on first use. Once every pool has let go of the atlas, the
    // weak pointer expires and the next call builds a fresh pack.
    std::weak_ptr<TGTexturePack>& slot = FSharedAtlases[format];
    std::shared_ptr<TGTexturePack> atlas = slot.lock();
    if (!atlas) {
        atlas = std::make_shared<TGTexturePack>(*FContext.Device, false, format, SharedAtlasSize,
                                                SharedAtlasSize);
        slot = atlas;
    }
    return atlas;
}

void TGResManager::SetResourceSet(const std::string& setName) {
    // The shortcut applies only when the last change of this name succeeded; after a failure the
    // same name is worked out again.
    if (FCurrentSetValid && setName == FCurrentSet) {
        return;
    }
    // The count rises even when the change later fails.
    ++FUpdateCount;
    try {
        std::vector<TGResourceDef> list = UpdateResources(setName);
        // Matching is by Id alone, unlike the class-and-Id check in UpdateResources.
        auto inList = [&](const std::string& id) {
            return std::any_of(list.begin(), list.end(),
                               [&](const TGResourceDef& def) { return def.Id == id; });
        };
        // The index must never point at a freed sequence, even for a moment.
        FSequenceIndex.clear();
        std::vector<std::unique_ptr<TGResource>> kept;
        // Resources that leave are freed in their old order, and kept ones keep their relative
        // order.
        for (auto& resource : FResources) {
            if (inList(resource->Id())) {
                kept.push_back(std::move(resource));
            } else {
                resource.reset();
            }
        }
        FResources = std::move(kept);
        for (const TGResourceDef& def : list) {
            bool loaded = std::any_of(FResources.begin(), FResources.end(),
                                      [&](const auto& resource) { return resource->Id() == def.Id; });
            if (!loaded) {
                // New resources are appended in list order. If a Create raises, those made before
                // it stay loaded and the catch below takes over.
                FResources.push_back(Create(def));
            }
        }
        FCurrentSet = setName;
        FCurrentSetValid = true;
    } catch (...) {
        // The set is half made: the next request, even for the same name, starts again.
        FCurrentSet = setName;
        FCurrentSetValid = false;
        // The index was cleared above, so it is rebuilt over whatever survived before the error
        // goes on.
        RebuildSequenceIndex();
        throw;
    }
    RebuildSequenceIndex();
    // Loading memory is released only after a successful change.
    ReleaseLoadingMemory();
}

void TGResManager::ReleaseLoadingMemory() {
    for (const auto& [format, slot] : FSharedAtlases) {
        // Only atlases some pool still holds are fitted; expired slots are skipped.
        if (std::shared_ptr<TGTexturePack> atlas = slot.lock()) {
            atlas->FitPagesToContent();
        }
    }
    if (FContext.Device) {
        FContext.Device->DropTextureCopies();
    }
    GiveBackFreedMemory();
}

TGResourceDef TGResManager::LookupResource(const std::string& id) const {
    // Only the core configuration is searched, and the first element with that Id wins; the font
    // file's resources cannot be loaded this way.
    if (FContext.Config) {
        PGXMLCollection resources = FContext.Config->GetCollection("Resource");
        for (size_t i = 0; i < resources->Count(); ++i) {
            PGXMLNode node = resources->GetItem(i);
            if (node->GetString("Id") == id) {
                return {id, node->GetString("Type"), node, nullptr};
            }
        }
    }
    throw EGError("TGResManager.LookupResource",
                  Format("%s: no Resource with Id \"%s\"", ConfigLocation().c_str(), id.c_str()));
}

bool TGResManager::HasResourceDef(const std::string& id) const {
    if (!FContext.Config) {
        return false;
    }
    PGXMLCollection resources = FContext.Config->GetCollection("Resource");
    for (size_t i = 0; i < resources->Count(); ++i) {
        if (resources->GetItem(i)->GetString("Id") == id) {
            return true;
        }
    }
    return false;
}

void TGResManager::LoadResource(const std::string& id) {
    for (const auto& resource : FResources) {
        // The check is by Id only, so a loaded resource of another type with the same Id also
        // counts as loaded.
        if (resource->Id() == id) {
            return;
        }
    }
    std::unique_ptr<TGResource> resource = Create(LookupResource(id));
    FResources.push_back(std::move(resource));
    // The extra resource survives the next SetResourceSet only if that set lists its Id.
    ++FUpdateCount;
    RebuildSequenceIndex();
    ReleaseLoadingMemory();
}

TGResource& TGResManager::GetItem(const TGResourceClass& cls, const std::string& name) const {
    for (const auto& resource : FResources) {
        // The first resource in load order with that exact Id and that type or a type derived from
        // it is returned.
        if (resource->Id() == name && resource->Class().IsOrDerivesFrom(&cls)) {
            return *resource;
        }
    }
    throw EGError("TGResManager.GetItem", Format("%s \"%s\" not found", cls.TypeName.c_str(), name.c_str()));
}

TGSequence& TGResManager::GetSeq(const std::string& name) const {
    // Names are lowered before lookup, so "Coin" and "coin" find the same sequence.
    auto it = FSequenceIndex.find(LowerAscii(name));
    if (it == FSequenceIndex.end()) {
        throw EGError("TGResManager.GetSeq", Format("Sequence \"%s\" not found", name.c_str()));
    }
    return *it->second;
}

bool TGResManager::HasSeq(const std::string& name) const {
    return FSequenceIndex.count(LowerAscii(name)) != 0;
}

void TGResManager::RebuildSequenceIndex() {
    FSequenceIndex.clear();
    std::vector<TGSequence*> sequences;
    for (const auto& resource : FResources) {
        sequences.clear();
        resource->CollectSequences(sequences);
        for (TGSequence* sequence : sequences) {
            // emplace keeps the first entry for a lowered name, so on duplicates the earlier
            // resource, or the earlier sequence within one pool, wins.
            FSequenceIndex.emplace(LowerAscii(sequence->Name()), sequence);
        }
    }
}

} // namespace qm
