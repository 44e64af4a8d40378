#pragma once

#include <array>
#include <string_view>

// Where the centre document keeps the elements that get a key, and the attributes the keys are
// made from: spelt here once for the loaders that give the keys out and for delivery, which
// reads them back.
namespace quelvane::centre {

namespace path {
inline constexpr std::string_view subjects = "/Centro/Materias/Materia";
inline constexpr std::string_view activityTypes = "/Centro/TiposActividad/TipoActividad";
inline constexpr std::string_view teachers = "/Centro/Profesores/Profesor";
inline constexpr std::string_view rooms = "/Centro/Aulas/Aula";
inline constexpr std::string_view groups = "/Centro/Grupos/Grupo";
// All of the centre document that the keys are made from.
inline constexpr std::array<std::string_view, 5> keyed = {subjects, activityTypes, teachers, rooms, groups};
} // namespace path

namespace attribute {
inline constexpr std::string_view Codigo = "Codigo";
inline constexpr std::string_view Denominacion = "Denominacion";
// A teacher's name, as PROFT holds it: "Nombre, Apellido1 Apellido2".
inline constexpr std::string_view Nombre = "Nombre";
inline constexpr std::string_view Apellido1 = "Apellido1";
inline constexpr std::string_view Apellido2 = "Apellido2";
} // namespace attribute

} // namespace quelvane::centre
