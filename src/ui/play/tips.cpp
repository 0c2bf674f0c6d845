/*
 * Chooses the tips to show: the list from the loaded texts when there is one, otherwise the
 * built-in Spanish list. The two are never merged, so a texts list with a single tip replaces all
 * the built-in ones.
 */
#include "ui/play/tips.h"

namespace tarvik::play {

const std::vector<std::string>& BuiltinTips() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. Neighbouring literals join into one tip, and only a comma ends an entry; a lost comma
  // would silently merge two tips.
  static const std::vector<std::string> tips = {
      "Cuando quieras combatir debes presionar la tecla \"C\" para pasar al modo de combate.",
      "Para atacar una criatura debes estar en modo combate, perfilarte hacia donde se encuentra y "
      "presionar CONTROL.",
      "El mundo de Orvane Online cuenta con diferentes dungeons ideales para entrenar segun tu nivel.",
      "Para usar cañas de pescar, hachas o piquetes debes equiparlos con \"e\", usarlos con \"u\" y hacer "
      "click sobre el lugar.",
      "Para abrir una puerta cerrada con llave hace click en ella, luego en la llave de tu inventario y "
      "apreta la tecla U.",
      "Para equipar armas, armaduras o cascos hace click sobre el item y presiona la E.",
      "¡Atacar la mascota de un usuario es como atacar al usuario mismo, si lo haces te covertiras en un "
      "criminal!",
      "Puedes intentar domar animales pulsando la tecla D y haciendo click sobre la criatura.",
      "Dos facciones se disputan el mundo: la Guardia del Alba recibe a quien haya matado 30 criminales, "
      "y la Hermandad de la Ceniza a quien haya matado 70 ciudadanos. Habla con sus capitanes para "
      "enlistarte.",
  };
  return tips;
}

std::vector<std::string> TipsOf(const texts::Texts& texts) {
  if (texts.Tips) return *texts.Tips;  // an empty list shows no tip
  return BuiltinTips();
}

}  // namespace tarvik::play
