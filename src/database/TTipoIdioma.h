#pragma once

#include <optional>

// Application language; the same numbering names the database files' languages.
enum class TTipoIdioma : int {
    Portugues = 0, // Brazil
    Espanhol = 1,
    Ingles = 2,
    Italiano = 3,
    PT_Portugal = 4,
    Alemao = 5,
    Frances = 6,
};

inline constexpr int QtdIdiomas = 7;

// The language of a stored index, or none outside 0..6.
std::optional<TTipoIdioma> TTipoIdiomaDeIndice(int _Indice);
