#pragma once

#include <nlohmann/json.hpp>

#include <QTextStream>

class TClassMenu;

// The menu model as JSON for people and scripts: member names follow the model's fields
// ("nome", "faixaAno") so that a dump reads like the application's own view.
class MenuModelJson
{
public:
    // The bulk load: release, language, both manufacturer trees, acronyms and adapters, as
    // one JSON object indented by two. Written one manufacturer at a time: a whole large
    // database as one JSON tree would take gigabytes.
    static void writeMenu(const TClassMenu &menu, int release, int language, QTextStream &out);
    // The selected system's on-demand load: its information record, parameters, gauges and faults.
    static nlohmann::ordered_json selectedSystem(const TClassMenu &menu);
};
