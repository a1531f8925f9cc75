#pragma once
// Helpers shared by the receipt-printer tests.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <string>

#include "devices/PdvPosPrinter.h"

// Bytes written as hexadecimal pairs ("1B 40"), for the expected values.
inline QByteArray H(const char* hex) {
    return QByteArray::fromHex(QByteArray(hex));
}

// Bytes as spaced hexadecimal, so a failed comparison shows where they differ.
inline std::string X(const QByteArray& dados) {
    return dados.toHex(' ').toUpper().toStdString();
}

inline std::string S(const QString& texto) {
    return texto.toStdString();
}

// A component on the in-memory port: each write is recorded and answered from
// `respostas` (by the exact bytes written), or with nothing.
struct ImpressoraMemoria {
    TPdvPosPrinter pp;
    QMap<QByteArray, QList<QByteArray>> respostas;   // several answers are given in turn
    QList<QByteArray> escritas;

    explicit ImpressoraMemoria(TPdvPosPrinterModelo modelo = ppEscPosEpson) {
        pp.Dormir = [](int) {};
        pp.Agora = [] { return QDateTime(QDate(2024, 3, 9), QTime(14, 5, 6, 78)); };
        pp.setModelo(modelo);
        pp.setPorta(QStringLiteral("MEM:"));
        pp.Device().MemoriaAoEnviar = [this](const QByteArray& enviado) {
            escritas << enviado;
            auto it = respostas.find(enviado);
            if (it == respostas.end() || it->isEmpty()) return QByteArray();
            return it->size() == 1 ? it->first() : it->takeFirst();
        };
    }

    void responder(const QByteArray& consulta, const QByteArray& resposta) { respostas[consulta] = {resposta}; }
    QByteArray enviado() const { return const_cast<TPdvPosPrinter&>(pp).Device().MemoriaEnviada(); }
    void limparEnviado() {
        pp.Device().MemoriaEnviada().clear();
        escritas.clear();
    }
    TPdvPosPrinterClass& cmd() { return *pp.PosPrinter(); }
};
