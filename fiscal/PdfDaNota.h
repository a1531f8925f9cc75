#pragma once
// A printed fiscal document's PDF in a person's folder: a file of its own,
// named by what tells the document apart (`base` and `identidade`), and the
// name read outside the system (`base` alone) a copy of the one printed last.

#include <QString>

#include <functional>

// Writes "<base> - <identidade>.pdf" in `pasta` through `salvar`, then makes
// "<base>.pdf" a copy of it. A file at "<base>.pdf" that is no copy of one of
// the "<base> - *.pdf" files (printed before each document had its own) is
// first kept aside as "<base> - anterior.pdf" ("… (2)", …), never written
// over. Returns the document's own file, empty when it could not be written.
QString arquivarPdfComCopia(const QString& pasta, const QString& base, const QString& identidade,
                            const std::function<bool(const QString&)>& salvar);
