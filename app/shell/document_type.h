#pragma once

namespace varnex {

// Makes the file dialogs name the program's documents as its MIME type does
// ("Схема Varnex"), whether that type is installed on the machine or not.
void RegisterDocumentType();

} // namespace varnex
