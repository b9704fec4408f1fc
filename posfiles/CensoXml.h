#pragma once

#include <QString>
#include <QStringList>

// The census of one terminal's NFC-e XML files in a day folder: of every set
// of versions of one document only the best stays (the others are deleted from
// the shared folder, which the terminals and Gerenciador rely on), and the
// remaining documents are counted and totalled into the day-totals record
// (pXML_Cp_Qt, pXML_Cp_CAN, pXML_Cp_tot, pXML_Vl_CAN in TotaisDia.h).
namespace TFuncGerais {

// Census of terminal cPDV (three digits) in the folder that the search mask
// cDirBusca names: the day folder followed by "*.*". Names are matched without
// regard to case; a file that vanishes before it is read is left out. A file
// that is there but cannot be read ends the census with std::runtime_error
// carrying the file's error text. Otherwise always true.
bool Le_XMLs(const QString &cDirBusca, const QString &cPDV);

// Sorts Matriz ascending in place by the UTF-16 code units (empty strings first).
void SortArray(QStringList &Matriz);

} // namespace TFuncGerais
