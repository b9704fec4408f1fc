#pragma once

namespace TFuncGerais {

// The routines that behave differently in each program take the program as a
// parameter instead of existing twice under one name.
enum class Programa { Gerenciador, Pervista };

} // namespace TFuncGerais
