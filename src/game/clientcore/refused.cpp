/*
 * Turns a server's refusal code into the text the player reads and into an error that still
 * carries the code. The table is searched row by row, and a code without a row falls back to one
 * general sentence.
 */
#include "game/clientcore/refused.h"

#include <array>
#include <utility>

namespace tarvik::clientcore {
namespace {

constexpr std::string_view kGeneralRefusal = "El servidor rechazó el pedido.";

// The codes have gaps, such as 8, 16 and 19. The array size must match the rows: a larger number
// would add a row of code 0 with empty text.
constexpr std::array<std::pair<uint8_t, std::string_view>, 17> kRefusals{{
    {1, "Tu cliente es de otra versión que el servidor: cerralo y abrilo de nuevo para actualizarlo."},
    {2, "Tus archivos del juego no coinciden con los del servidor."},
    {3, "Ese personaje no existe en este servidor."},
    {4, "El personaje ya está conectado."},
    {5, "Ya existe un personaje con ese nombre."},
    {6, "Nombre inválido: usá de 3 a 20 letras."},
    {7, "Datos del personaje inválidos."},
    {9, "Primero tirá los dados."},
    {10, "El servidor no puede atenderte ahora. Probá más tarde."},
    {11, "Error interno del servidor."},
    {12, "Este personaje está expulsado del servidor."},
    {13, "No se puede borrar: está conectado, preso, expulsado o lidera un clan."},
    {14, "Tu entrada a este servidor venció o no es para él: volvé a la lista y entrá de nuevo."},
    {15, "Entrá con tu cuenta de vexal primero."},
    {17, "Tu cuenta ya tiene todos los personajes que este servidor permite."},
    {18, "Ese personaje es de otra cuenta."},
    {20, "Ese nombre está reservado para el staff del servidor: lo crea una cuenta con ese rol."},
}};

}  // namespace

// The view points at a string literal, so it stays valid for the whole run.
std::string_view RefusalText(uint8_t code) {
  for (const auto& [known, text] : kRefusals) {
    if (known == code) return text;
  }
  return kGeneralRefusal;
}

// The code is kept even when the text is the general one: code 8 reads as the general refusal but
// still carries 8.
Error Refused(uint8_t code) { return Error(kRefused, std::string(RefusalText(code)), code); }

}  // namespace tarvik::clientcore
