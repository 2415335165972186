// The Qt headers that most of the code and every Qt test include, precompiled once and reused
// by every target that uses Qt (see MorvaneBuildSpeed.cmake). Only Qt's own headers go
// here: a change to one of ours must not rebuild the precompiled header.
#include <QtCore/QtCore>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>
