#pragma once
// The one-page A4 correction letter (CC-e): the issuer's header, the note's
// number and key (also as a Code 128 C bar code), the registered event and
// the correction text.

#include "platform/report/Relatorio.h"

#include <QImage>
#include <QString>

struct TDadosRelCCe {
    QString numeroNota;          // the note looked up
    QString chave;
    QString razaoSocial, endereco, numero, cep, bairro, cidade, uf, fone;
    bool semCabecalhoEmitente = false;   // the issuer shows by its logo only
    bool homologacao = false;
    QString sequencia;
    QString dataHora;
    QString protocolo;
    QString correcao;
    QImage logo;
};

// The legal conditions of use of a correction letter, in the letter's four
// lines.
QString condicaoDeUsoCCe();

rel::Documento montarRelCCe(const TDadosRelCCe& d);
