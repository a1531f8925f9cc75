#pragma once
// The receipt report on sheet paper: the company header (with the logo
// Logo_Cupom.JPG of the current folder), the amount in figures and in words,
// the text of the receipt, the documents it settles and the signature.

#include "platform/db/Conexao.h"
#include "platform/report/Relatorio.h"

#include <QImage>
#include <QString>

// The logo rule: the picture of Logo_Cupom.JPG in `pasta` unless the
// installation has none (PerfilInstalacao::reciboA4SemLogo). Null when there
// is no file, without a logo, or when the file cannot be read as a picture
// (then a line goes to the log).
QImage carregarLogoRecibo(const QString& pasta, bool semLogo);

class TFrmRel_Recibo {
public:
    // The form's creation: the header from Configuracao and the logo rule
    // (Logo_Cupom.JPG in `pasta`, the current folder when empty).
    TFrmRel_Recibo(db::Conexao& conexao, bool semLogo, const QString& pasta = QString());

    rel::Relatorio QrMdRel;

    rel::Controle& controle(const QString& nome) { return QrMdRel.controle(nome); }
    void legenda(const QString& nome, const QString& texto) { controle(nome).texto = texto; }
    void definirAlturaPagina(double mm) { QrMdRel.papelMm.setHeight(mm); }
    bool temLogo() const { return temLogo_; }

    // ADOQryRelDados: the documents of the receipt, read as the 40-column
    // receipt reads them (lerDocumentosDoRecibo).
    void abrirDados(int numeroRecibo, int cdPessoa, const QString& lancamento, const QString& status);

    rel::Documento gerar() { return QrMdRel.gerar(); }

private:
    void montar();
    db::Conexao& conexao_;
    bool temLogo_ = false;
};
