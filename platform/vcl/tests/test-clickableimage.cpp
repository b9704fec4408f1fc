// The menus' clickable pictures.
#include "platform/vcl/ClickableImage.h"

#include <gtest/gtest.h>

#include <QPixmap>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

TEST(ClickableImage, ClickDoubleClickAndHint)
{
    vcl::ClickableImage image;
    QPixmap picture(40, 30);
    picture.fill(Qt::blue);
    image.setPicture(picture, true);
    image.setHint(u"Configuração"_s);
    image.resize(80, 60);
    image.show();
    QSignalSpy clicks(&image, &vcl::ClickableImage::clicked);
    QSignalSpy doubles(&image, &vcl::ClickableImage::doubleClicked);

    QTest::mouseClick(&image, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(doubles.count(), 0);

    // A double click as the window system delivers it: press, release, press
    // and double click, release.
    QTest::mouseClick(&image, Qt::LeftButton, {}, QPoint(10, 10));
    // The release that ends the double click must not count again: clicks goes from 1 to 2 through
    // the mouseClick above alone.
    QTest::mouseDClick(&image, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(&image, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(doubles.count(), 1);
    EXPECT_EQ(clicks.count(), 1 + 1) << "the double click's first click only";

    // Pressed inside, released outside: no click.
    QTest::mousePress(&image, Qt::LeftButton, {}, QPoint(10, 10));
    // x = 200 lies beyond the control's width of 80. Neither this release nor the right-button
    // click below may add to the count, which stays at 2.
    QTest::mouseRelease(&image, Qt::LeftButton, {}, QPoint(200, 10));
    QTest::mouseClick(&image, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks.count(), 2);

    EXPECT_EQ(image.toolTip(), u"Configuração"_s);
    // The picture is 40 by 30 and the control 80 by 60, so the pixel at (70, 50) is blue only if
    // the picture was scaled up to fill the control.
    EXPECT_EQ(image.grab().toImage().pixelColor(70, 50), QColor(Qt::blue)) << "stretched over the control";
}
