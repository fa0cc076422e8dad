#pragma once

// In-memory form of a database source: what `mnu-tool build` reads and the generator makes.
// Numbers are kept wider than their fields so that the writer can refuse values out of range
// instead of truncating them.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace mnutool {

inline constexpr int kLanguageCount = 7;

// Language codes of the source, in the order of the database's language digit.
inline constexpr std::array<const char *, kLanguageCount> kLanguageCodes = {"pt-BR", "es", "en", "it",
                                                                            "pt-PT", "de", "fr"};

// A text of a per-language table: one UTF-8 text per language, or one for all of them.
struct LocalText
{
    std::vector<std::string> perLanguage; // size 1 (same everywhere) or kLanguageCount

    LocalText() = default;
    LocalText(std::string same) { perLanguage.push_back(std::move(same)); }
    const std::string &get(int language) const
    {
        static const std::string empty;
        if (perLanguage.empty())
            return empty;
        return perLanguage.size() == 1 ? perLanguage.front() : perLanguage.at(language);
    }
};

struct SystemAssoc
{
    std::int64_t system = 0;
    LocalText name;
    std::string sigla;
    std::string years;
    std::int64_t modelCF = 0;
    std::int64_t adapterGroup = 0;
    std::int64_t modelFlx = 0;
    std::int64_t requestedInfo = 0;
    std::int64_t autoSearchDtcCount = 0;
    std::uint64_t crc = 0;
};

struct Model
{
    std::int64_t id = 0;
    LocalText name;
    std::vector<SystemAssoc> systems;
};

struct ModelGroup
{
    std::int64_t id = 0;
    LocalText name;
    std::vector<Model> models;
};

struct Manufacturer
{
    std::int64_t id = 0;
    LocalText name;
    std::vector<ModelGroup> groups;
};

struct Acronym
{
    std::string sigla;
    LocalText name;
};

struct Adapter
{
    std::int64_t id = 0;
    std::string name;
    std::array<std::uint8_t, 8> programming{}; // in file order
    std::string picture; // empty: no adapter-file record
};

struct AdapterGroup
{
    std::int64_t id = 0;
    std::int64_t adapter1 = 0;
    std::int64_t adapter2 = 0;
};

// A row of the per-language tables that are an ID and one text (types 10, 12, 15, 17, 25, 26, 29).
struct IdText
{
    std::int64_t id = 0;
    LocalText text;
};

struct ParameterTitle
{
    std::int64_t id = 0; // the record number in the title table
    LocalText title;
    LocalText unit;
};

struct GroupParameter
{
    std::int64_t parameter = 0;
    std::int64_t numeric = 1;
};

struct ParameterGroup
{
    std::int64_t id = 0;
    std::vector<GroupParameter> parameters;
};

struct GaugeParameter
{
    std::int64_t parameter = 0;
    double min = 0;
    double max = 0;
};

struct VisualGraphGroup
{
    std::int64_t id = 0;
    std::vector<GaugeParameter> parameters;
};

struct Fault
{
    std::int64_t scannerId = 0;
    std::string code;
    std::string hex;
    std::int64_t title = 0;
};

struct FaultGroup
{
    std::int64_t id = 0;
    std::vector<Fault> faults;
};

struct Command
{
    std::int64_t id = 0;
    LocalText on;
    LocalText off;
    LocalText add;
};

// One actuator or adjustment of a group, with the parameters shown while it runs.
struct GroupStep
{
    std::int64_t item = 0; // actuator or adjustment ID
    std::int64_t command = 0;
    std::int64_t startsActive = 0;
    std::int64_t waitExitCommand = 0;
    std::int64_t dataEntry = 0; // adjustments only
    std::vector<std::int64_t> parameters;
};

struct StepGroup
{
    std::int64_t id = 0;
    std::vector<GroupStep> steps;
};

struct Question
{
    std::int64_t id = 0;
    LocalText text;
    std::int64_t option1 = 0;
    LocalText option1Text;
    std::int64_t option2 = 0;
    LocalText option2Text;
};

struct AiValue
{
    std::int64_t parameter = 0;
    double min = 0;
    double max = 0;
};

struct AiGroup
{
    std::int64_t id = 0;
    std::vector<AiValue> values;
};

struct SystemVariant
{
    std::int64_t model = 0;
    std::int64_t modelFlx = 0;
    std::int64_t faultGroup = 0;
    std::int64_t genericFaultGroup = 0;
    std::int64_t parameterGroup = 0;
    std::int64_t visualGraphGroup = 0;
    std::int64_t actuatorGroup = 0;
    std::int64_t adjustmentGroup = 0;
    std::int64_t aiGroup = 0;
    std::vector<std::int64_t> questions; // at most two, 1..9
    std::string connector;
};

struct SystemInfo
{
    std::int64_t id = 0;
    std::vector<SystemVariant> variants;
};

struct MnuSource
{
    std::int64_t release = 115;
    std::array<std::vector<Manufacturer>, 2> categories; // 0 passenger, 1 heavy
    std::vector<Acronym> acronyms;
    std::vector<Adapter> adapters;
    std::vector<AdapterGroup> adapterGroups;
    std::vector<SystemInfo> systems;
    std::vector<IdText> userMessages;
    std::vector<ParameterTitle> parameters;
    std::vector<IdText> parameterStates;
    std::vector<ParameterGroup> parameterGroups;
    std::vector<VisualGraphGroup> visualGraphGroups;
    std::vector<IdText> adjustments;
    std::vector<IdText> actuators;
    std::vector<Command> adjustmentCommands;
    std::vector<Command> actuatorCommands;
    std::vector<StepGroup> adjustmentGroups;
    std::vector<StepGroup> actuatorGroups;
    std::vector<FaultGroup> faultGroups;
    std::vector<IdText> faultMessages;
    std::vector<IdText> faultStates;
    std::vector<IdText> faultTitles; // id = record number in the title table
    std::vector<Question> questions;
    std::vector<IdText> ecuInfoTypes;
    std::vector<AiGroup> aiGroups;
    std::vector<std::int64_t> variablePids;
};

} // namespace mnutool
