#pragma once

#include <gtest/gtest.h>

#include <QObject>
#include <QString>
#include <stdexcept>

namespace testing_support {

// The child of root named name, of class T. Fails the running test (and throws, so the test
// stops) when there is none.
template <class T>
T* Find(QObject* root, const QString& name) {
  T* found = root->findChild<T*>(name);
  if (!found) {
    ADD_FAILURE() << "no control " << name.toStdString() << " of the expected class";
    throw std::runtime_error("missing control " + name.toStdString());
  }
  return found;
}

}  // namespace testing_support
