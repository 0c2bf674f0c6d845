/*
 * Feeds JSON text to Parse and compares the outcome with either a usable prefab or one exact
 * Spanish error message. A test starts from text that is valid as it stands, built by stampText or
 * kindText, and uses with to change one value, so a failure can be traced to that value. The
 * edited document is written back to text before parsing, which puts it through the same entry
 * point as untouched input. Table rows share no state, because with parses its own copy of the
 * base text.
 */
#include "model/prefabs/prefab.h"

#include <gtest/gtest.h>

#include "foundation/json/json.h"
#include "foundation/text/numbers.h"

namespace tarvik::prefabs {
namespace {

// A 2×2 body whose grids agree with each other, which the failing cases depend on. Tile 1,1 is
// empty in both layers, open in bloquea, 0 in triggers and "." in huella, while the other three
// tiles hold something and are "x". Row 0 is blocked and row 1 is open, so the door at 0,1 stands
// on an open tile and leaves southwards out of the box. Layer 3 needs at least three pasadas.
// Changing one grid here usually means changing the others and the expected messages.
constexpr std::string_view kBody = R"({"tamano": [2, 2],
  "capas": {"1": [["a-000000000001", "a-000000000001"], ["a-000000000002", ""]],
            "3": [["", "a-000000000003"], ["", ""]]},
  "pasadas": ["suelo", "suelo", "objetos", "techo"], "bloquea": ["##", ".."], "huella": ["xx", "x."],
  "triggers": [[1, 22], [0, 0]], "puerta": {"x": 0, "y": 1, "sale_a": "sur"}, "necesita": {"libre": 1}})";

// Builds the valid stamp with three bodies: its own and two variants, which are parsed from the
// same text and so equal to it. Tests that edit one variant rely on the other bodies staying
// valid.
std::string stampText() {
  json::Value doc =
      json::Parse(R"({"id": "casa-2", "tipo": "estampa", "nombre": "Casa", "descripcion": "una casa",
      "palabras": ["casa"], "carpeta": "casas", "licencia": "CC BY-NC-ND 4.0"})")
          .value();
  json::Value stamp = json::Parse(kBody).value();
  stamp.Set("variantes", json::Value::Array({json::Parse(kBody).value(), json::Parse(kBody).value()}));
  doc.Set("estampa", std::move(stamp));
  return json::Write(doc).value();
}

// The document with the value at a dotted path (list items by number) set to some JSON, or
// removed for "-".
std::string with(std::string_view text, std::string_view path, std::string_view value) {
  // The edit is made in place: at points into doc and moves down one key per turn, so doc must
  // outlive the loop and holds the change when it is written at the end. For
  // "estampa.variantes.1.capas.3" the walk goes through two objects, list item 1 and the capas
  // object, then sets "3". Each parent on the path has to exist already; only the last key may be
  // new.
  json::Value doc = json::Parse(text).value();
  json::Value* at = &doc;
  std::string_view rest = path;
  while (true) {
    const size_t dot = rest.find('.');
    const std::string_view key = rest.substr(0, dot);
    const bool last = dot == std::string_view::npos;
    // Lists are handled before the "-" case, so removal works for object members only. A list item
    // is always replaced by parsed JSON, and "-" alone is not valid JSON. The index has to be a
    // number within the list, since at() throws beyond its end.
    if (at->IsArray()) {
      auto& item = at->Items().at(size_t(text::ParseInt(key).value()));
      if (last) {
        item = json::Parse(value).value();
        break;
      }
      at = &item;
    } else if (last) {
      if (value == "-") {
        // Removing the member differs from setting it to null: the key is gone from the written
        // text. A key that is not there leaves the object as it was.
        auto& members = at->Members();
        std::erase_if(members, [&](const auto& m) { return m.Key == key; });
      } else {
        at->Set(key, json::Parse(value).value());
      }
      break;
    } else {
      at = at->Find(key);
    }
    // A dot was found if this point is reached, because the last key has left the loop by now; dot
    // + 1 therefore cannot wrap around from npos.
    rest = rest.substr(dot + 1);
  }
  return json::Write(doc).value();
}

TEST(Prefab, AStampParsesWithItsBodiesAndIds) {
  const auto prefab = Parse(stampText());
  // Stops the test on a failed parse, since the lines below dereference the result. The streamed
  // text is evaluated only on failure, when there is an error to read.
  ASSERT_TRUE(prefab) << prefab.error().Text();
  const StampDef* stamp = prefab->Stamp();
  ASSERT_NE(stamp, nullptr);
  EXPECT_EQ(stamp->Bodies().size(), 3u);
  // Variant numbers wrap around the three bodies in both directions: -1 gives 2, 3 gives 0 and 4
  // gives 1. Body 0 is the stamp's own, so body 1 is Variantes[0], which the pointer comparison
  // confirms.
  EXPECT_EQ(stamp->Variant(-1).second, 2);
  EXPECT_EQ(stamp->Variant(3).second, 0);
  EXPECT_EQ(stamp->Variant(4).first, &stamp->Variantes[0]);
  // The first id is used twice in each of three bodies, six times in all, yet is listed once.
  EXPECT_EQ(prefab->IDs(), (std::vector<ID>{"a-000000000001", "a-000000000002", "a-000000000003"}));
  EXPECT_TRUE(prefab->Check());
  // White space may follow the document, but a second JSON value may not, even an empty object.
  EXPECT_TRUE(Parse(stampText() + " \n\t"));
  EXPECT_EQ(Parse(stampText() + " {}").error().Text(), "hay algo después del prefab");
  EXPECT_FALSE(Parse(with(stampText(), "otra", "1")));  // unknown keys are refused
}

// Each row breaks the stamp and names the one message expected, so where a change upsets several
// rules the row also fixes which is reported first. The messages start with the document's own id,
// even when that id is what is being refused, as in "Casa: el id "Casa"…". Errors inside a variant
// add its number counted from 1, so the path variantes.1 is reported as "variante 2".
TEST(Prefab, ChecksInOrderWithTheirWrapping) {
  const std::string base = stampText();
  // The prefixes b and v reach the stamp's own body and its second variant, so the rows show the
  // wording with and without the variant number. The upper limit for a layer key in these messages
  // is the number of pasadas: the base has four, giving "1 a 4", and the row that cuts them to two
  // turns layer 3 into an error.
  const std::string b = "estampa.", v = "estampa.variantes.1.";
  const struct {
    std::string path, value, message;
  } cases[] = {
      {"id", R"("Casa")", R"(Casa: el id "Casa" no es de minúsculas, números y guiones)"},
      {"id", R"("casa_1")", R"(casa_1: el id "casa_1" no es de minúsculas, números y guiones)"},
      {"id", R"("-casa")", R"(-casa: el id "-casa" no es de minúsculas, números y guiones)"},
      {"id", R"("casa--1")", R"(casa--1: el id "casa--1" no es de minúsculas, números y guiones)"},
      {"tipo", R"("Estampa")", R"(casa-2: el tipo "Estampa" no es estampa, trazo, relleno, terreno)"},
      {"nombre", R"(" \t")", "casa-2: le faltan el nombre o la descripción"},
      {"palabras", "[]", "casa-2: lleva de 1 a 24 palabras para buscarlo"},
      {"palabras",
       R"(["a","a","a","a","a","a","a","a","a","a","a","a","a","a","a","a","a","a","a","a","a","a","a","a","a"])",
       "casa-2: lleva de 1 a 24 palabras para buscarlo"},
      {"carpeta", R"("casas/x")", R"(casa-2: la carpeta "casas/x" no es de minúsculas y guiones)"},
      {"licencia", R"("")", R"(casa-2: la licencia "" no es una que la biblioteca conozca)"},
      {"licencia", R"("cc0")", R"(casa-2: la licencia "cc0" no es una que la biblioteca conozca)"},
      {"relleno", R"({"piezas": []})", R"(casa-2: un prefab de tipo estampa trae solo su parte, "estampa")"},
      {"estampa", "null", R"(casa-2: un prefab de tipo estampa trae solo su parte, "estampa")"},
      {b + "tamano", "[33, 1]", "casa-2: el tamaño 33×1 no va de 1 a 32"},
      {b + "pasadas", "[]", "casa-2: faltan las pasadas de sus capas"},
      {b + "pasadas", R"(["suelo","suelo","suelo","suelo","suelo","suelo","suelo"])",
       "casa-2: faltan las pasadas de sus capas"},
      {b + "pasadas", R"(["suelo", "agua"])", R"(casa-2: la pasada "agua" no es suelo, objetos ni techo)"},
      {b + "pasadas", R"(["suelo", "suelo"])", R"(casa-2: la capa "3" no es un número de 1 a 2)"},
      {b + "capas", "{}", "casa-2: no tiene capas"},
      {b + "capas.01", R"([["",""],["",""]])", R"(casa-2: la capa "01" no es un número de 1 a 4)"},
      {b + "capas.7", R"([["",""],["",""]])", R"(casa-2: la capa "7" no es un número de 1 a 4)"},
      {v + "capas.3", R"([["", ""], [""]])", "casa-2: variante 2: capa 3: una fila de 1, no de 2"},
      {b + "capas.1", R"([["a-000000000001", "x"], ["", ""]])",
       R"(casa-2: capa 1: "x" no es un id de la biblioteca)"},
      {b + "bloquea", R"(["#"])", "casa-2: bloquea: 1 filas, no 2"},
      {b + "huella", R"(["xx", "xo"])", R"(casa-2: huella: la fila "xo" no es de 2 de "x.")"},
      {b + "triggers", "[[1, 22]]", "casa-2: triggers tiene 1 filas, no 2"},
      {b + "triggers", "[[1, 22], [0]]", "casa-2: una fila de triggers tiene 1, no 2"},
      {b + "triggers", "[[1, 256], [0, 0]]", "casa-2: el trigger 256 no existe"},
      {b + "triggers", "[[1, 22], [0, 22]]", "casa-2: 1,1 tiene algo y no está en la huella"},
      {b + "huella", R"(["xx", "xx"])", "casa-2: 1,1 está en la huella y no tiene nada"},
      {b + "cubre", "[0, 0, 0, 33]", "casa-2: cubre [0 0 0 33]: de 0 a 32 por lado"},
      {b + "cubre", "[0, -1, 0, 0]", "casa-2: cubre [0 -1 0 0]: de 0 a 32 por lado"},
      {b + "puerta", R"({"x": 2, "y": 1, "sale_a": "sur"})", "casa-2: la puerta 2,1 está fuera"},
      {b + "puerta", R"({"x": 0, "y": 1, "sale_a": "arriba"})",
       R"(casa-2: la puerta sale a "arriba": norte, sur, este u oeste)"},
      {b + "puerta", R"({"x": 0, "y": 0, "sale_a": "sur"})", "casa-2: la puerta 0,0 está bloqueada"},
      {b + "puerta", R"({"x": 0, "y": 1, "sale_a": "norte"})",
       "casa-2: la puerta sale a un tile bloqueado (0,0)"},
      {b + "necesita", R"({"libre": 5})", "casa-2: libre va de 0 a 4 tiles"},
      {b + "necesita", R"({"libre": -1})", "casa-2: libre va de 0 a 4 tiles"},
      {"estampa.variantes.0.tamano", "[0, 2]", "casa-2: variante 1: el tamaño 0×2 no va de 1 a 32"},
  };
  for (const auto& c : cases) {
    const auto parsed = Parse(with(base, c.path, c.value));
    // Has to be the fatal form: the next line reads error(), which exists only if parsing failed.
    // It also ends the whole test, so the rows after a wrongly accepted one do not run.
    ASSERT_FALSE(parsed) << c.path << " = " << c.value;
    EXPECT_EQ(parsed.error().Text(), c.message) << c.path << " = " << c.value;
  }
  // Leaves exactly one part, but of another kind than tipo says. The table gets "trae solo su
  // parte" with two parts and with none; a single wrong part gets this different message.
  const std::string only =
      with(with(base, "estampa", "-"), "trazo", R"({"clase": "terreno", "terreno": ["agua"]})");
  EXPECT_EQ(Parse(only).error().Text(), "casa-2: falta la estampa");
  // Seventeen variants, one above the limit of 16; the stamp's own body is not in this list.
  std::vector<json::Value> bodies(17, json::Parse(kBody).value());
  EXPECT_EQ(
      Parse(with(base, "estampa.variantes", json::Write(json::Value::Array(bodies)).value())).error().Text(),
      "casa-2: tiene hasta 16 variantes");
  // These edits must still pass: the same size written again, an id made only of digits, and a
  // door at 1,1 leaving east. That door stands on an open tile outside the huella, and its exit at
  // x = 2 lies beyond the box, where no blocked tile can stop it.
  EXPECT_TRUE(Parse(with(base, "estampa.tamano", "[2, 2]")));
  EXPECT_TRUE(Parse(with(base, "id", R"("123")")));
  EXPECT_TRUE(Parse(with(base, "estampa.puerta", R"({"x": 1, "y": 1, "sale_a": "este"})")));
}

// The kind is written twice, as the value of tipo and as the key that holds the part, so the two
// always match. Doubled braces are literal braces to fmt, and part has to be complete JSON because
// it is inserted as is.
std::string kindText(std::string_view tipo, std::string_view part) {
  return fmt::format(R"({{"id": "x", "tipo": "{}", "nombre": "X", "descripcion": "x", "palabras": ["x"],
      "carpeta": "x", "licencia": "CC0", "{}": {}}})",
                     tipo, tipo, part);
}

TEST(Prefab, StrokesFillsAndTerrainPatches) {
  const std::string line = R"({"clase": "linea", "horizontal": {"grafico": "a-000000000001", "paso": 4},
      "vertical": {"grafico": "a-000000000002", "paso": 2, "pasada": "objetos"}, "poste": {"grafico": "a-000000000003"}})";
  const std::string bridge =
      R"({"clase": "puente", "piso": [["a-000000000001","a-000000000001","a-000000000002"],
      ["a-000000000001","a-000000000001","a-000000000001"]]})";
  const std::string fill =
      R"({"piezas": [{"grafico": "a-000000000004", "pasada": "objetos", "peso": 2, "bloquea": true}],
      "densidad": 10, "distancia": 1, "suelo": ["pasto"]})";
  const std::string patch =
      R"({"terreno": ["agua"], "forma": "elipse", "tamano": [5, 4], "min": 3, "max": 8})";
  // A row with an empty path parses its part unchanged. The width rows show that the limit of 8
  // belongs to ancho_max: 3 with a maximum of 9 is refused, while 12 with no maximum passes.
  const struct {
    std::string tipo, part, path, value, message;  // an empty message passes
  } cases[] = {
      {"trazo", R"({"clase": "terreno", "terreno": ["agua"], "ancho": 3, "ancho_max": 6})", "", "", ""},
      {"trazo", R"({"clase": "terreno", "terreno": ["agua"], "ancho": 3, "ancho_max": 9})", "", "",
       "x: el ancho va de 1 al máximo, y el máximo hasta 8"},
      {"trazo", R"({"clase": "terreno", "terreno": ["agua"], "ancho": 4, "ancho_max": 2})", "", "",
       "x: el ancho va de 1 al máximo, y el máximo hasta 8"},
      {"trazo", R"({"clase": "terreno", "terreno": ["agua"], "ancho": 12})", "", "", ""},
      {"trazo", R"({"clase": "terreno"})", "", "", "x: un trazo de terreno dice qué terreno"},
      {"trazo", R"({"clase": "terreno", "terreno": ["c"], "textura": "z"})", "", "",
       R"(x: la textura "z" no es un id de la biblioteca)"},
      {"trazo", R"({"clase": "camino"})", "", "", R"(x: la clase "camino" no es terreno, linea ni puente)"},
      {"trazo", line, "", "", ""},
      {"trazo", line, "trazo.horizontal.inicio", "4",
       R"(x: la pieza "a-000000000001" está mal (grafico, paso de 0 a 32, inicio menor que el paso))"},
      {"trazo", line, "trazo.vertical.paso", "0", "x: las piezas de una línea tienen paso"},
      {"trazo", line, "trazo.vertical.pasada", R"("techo")",
       R"(x: la pasada "techo" de una pieza no es suelo ni objetos)"},
      {"trazo", line, "trazo.vertical", "null", "x: una línea trae su pieza horizontal y la vertical"},
      {"trazo", bridge, "", "", ""},
      {"trazo", bridge, "trazo.piso.1", R"(["a-000000000001","a-000000000001"])",
       "x: el piso del puente: una fila de 2, no de 3"},
      {"trazo", bridge, "trazo.piso.1", R"(["a-000000000001","","a-000000000001"])",
       "x: el piso de un puente no tiene huecos"},
      {"trazo", bridge, "trazo.piso", "[]", "x: un puente trae su piso"},
      {"trazo", bridge, "trazo.piso", "[[]]", "x: el piso del puente no tiene celdas"},
      {"relleno", fill, "", "", ""},
      {"relleno", fill, "relleno.densidad", "0", "x: la densidad va de 1 a 100"},
      {"relleno", fill, "relleno.densidad", "101", "x: la densidad va de 1 a 100"},
      {"relleno", fill, "relleno.distancia", "9", "x: la distancia va de 0 a 8"},
      {"relleno", fill, "relleno.distancia", "-1", "x: la distancia va de 0 a 8"},
      {"relleno", fill, "relleno.piezas.0.pasada", "-",
       R"(x: la pasada "" de una pieza no es suelo ni objetos)"},
      {"relleno", fill, "relleno.piezas.0.peso", "0", "x: cada pieza tiene un peso de 1 o más"},
      {"relleno", fill, "relleno.piezas.0.grafico", R"("a-1")", R"(x: "a-1" no es un id de la biblioteca)"},
      {"terreno", patch, "", "", ""},
      {"terreno", patch, "terreno.forma", R"("circulo")",
       R"(x: la forma "circulo" no es rectangulo ni elipse)"},
      {"terreno", patch, "terreno.tamano", "[5, 0]", "x: el tamaño va de min a max (hasta 100)"},
      {"terreno", patch, "terreno.min", "10", "x: el tamaño va de min a max (hasta 100)"},
      {"terreno", patch, "terreno.max", "-", ""},
      {"terreno", patch, "terreno.max", "101", "x: el tamaño va de min a max (hasta 100)"},
      {"terreno", patch, "terreno.terreno", "[]", "x: un terreno dice qué terreno"},
  };
  for (const auto& c : cases) {
    std::string text = kindText(c.tipo, c.part);
    if (!c.path.empty()) text = with(text, c.path, c.value);
    // Both rows for max also raise min from 3 to 10. With max removed, 10 passes, so a missing max
    // is not read as an upper bound of zero. With max at 101 the two are still in order, which
    // leaves the limit of 100 as the reason for refusal.
    if (c.path == "terreno.max") text = with(text, "terreno.min", "10");
    const auto parsed = Parse(text);
    if (c.message.empty()) {
      EXPECT_TRUE(parsed) << c.part << " " << c.path << ": " << parsed.error().Text();
    } else {
      ASSERT_FALSE(parsed) << c.part << " " << c.path;
      EXPECT_EQ(parsed.error().Text(), c.message) << c.path;
    }
  }
  // Builds 65 pieces, one more than allowed, with a comma before each but the first. The pieces
  // are valid on their own, so only their number can be at fault.
  std::string many = R"({"piezas": [)";
  for (int i = 0; i < 65; ++i)
    many += std::string(i ? "," : "") + R"({"grafico": "a-000000000004", "pasada": "suelo", "peso": 1})";
  EXPECT_EQ(Parse(kindText("relleno", many + R"(], "densidad": 5})")).error().Text(),
            "x: un relleno trae de 1 a 64 piezas");
  // A line lists the graphics of its horizontal, vertical and post pieces, whereas a terrain patch
  // names terrains and so has no ids to list.
  const auto stroke = Parse(kindText("trazo", line)).value();
  EXPECT_EQ(stroke.IDs(), (std::vector<ID>{"a-000000000001", "a-000000000002", "a-000000000003"}));
  EXPECT_TRUE(Parse(kindText("terreno", patch)).value().IDs().empty());
  // A layer key has a single accepted spelling, one digit from 1 to 6. Signs, leading zeros,
  // spaces and trailing letters give no value, so two different keys cannot mean the same layer.
  const std::pair<std::string_view, std::optional<int>> keys[] = {
      {"1", 1}, {"6", 6}, {"01", {}}, {"+1", {}}, {"1a", {}}, {" 1", {}}, {"7", {}}, {"0", {}}};
  for (const auto& [key, want] : keys) EXPECT_EQ(LayerKey(key), want) << key;
}

}  // namespace
}  // namespace tarvik::prefabs
