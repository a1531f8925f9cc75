#pragma once
// The shift settings every test of the real sale screen starts from: a
// normal-regime issuer in São Paulo on the demo profile, two price decimals,
// three quantity decimals, negative stock allowed, operator 5 working today.

#include "sale/screen/FrmPrincipal.h"

#include <QDate>

inline void prepararTurnoDeTeste(TPrincipal& t) {
    t.vEstado = QStringLiteral("SP");
    t.vTipoEmpresa = QStringLiteral("N");
    t.vEmpresa = QStringLiteral("DEMO");
    t.vCasasPreco = 2;
    t.vCasasQtd = 3;
    t.vMaxQtd = 999;
    t.vEstqNegativo = QStringLiteral("S");
    t.aliquotaInterna_ICMS = 18;
    t.cdMunicipioDoEmitente = QStringLiteral("3550308");
    t.turno.codigoOperador = QStringLiteral("5");
    t.turno.dataServidor = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
}
