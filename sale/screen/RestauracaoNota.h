#pragma once
// The restore of a note into the sale screen, from the "Outras opções" menu:
// an NF-e saved on this computer (temp_NF.txt) or the authorised XML of an
// NF-e or NFC-e (the distribution file). Both refuse while the sale screen
// holds a recipient or items, skip (after telling) a product that is not
// found, and reset the screen when they fail half-way. Nothing is written to
// the database.

#include <QString>

#include <functional>

class QWidget;
class TPrincipal;

// The file-open dialog of the XML import (filter "xml(*.xml)|*.xml"): the
// file chosen, empty when cancelled. Tests install their own; an empty
// function brings back the dialog. Returns the one installed before.
using EscolhaArquivoXml = std::function<QString(QWidget* pai)>;
EscolhaArquivoXml definirEscolhaArquivoXml(EscolhaArquivoXml escolha);
QString escolherArquivoXml(QWidget* pai);

// Whether the sale screen may take a restored note: no recipient (told with
// `avisoDestinatario`) and no items (told).
bool telaLivreParaRestaurar(TPrincipal& principal, const QString& avisoDestinatario);

// temp_NF.txt into the NF-e tab, then the recipient form shown modally (the
// menu hidden first). True when restored (the menu must close).
bool restaurarNotaSalva(TPrincipal& principal, QWidget* menu);

// The distribution XML into the sale tab (NFC-e) or the NF-e tab (NF-e, the
// recipient form shown before the items). True after a successful import
// (the menu must close); false after telling why not.
bool importarXmlDistribuicao(TPrincipal& principal, const QString& arquivo, QWidget* menu);
