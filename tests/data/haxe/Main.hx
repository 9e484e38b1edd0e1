// Pictures for the Haxe compiler to store, each by its own rule: an RGB PNG
// as DefineBitsLossless2 (format 5), other PNG files and JPEG files as
// DefineBitsJPEG2, a JPEG with an alpha mask as DefineBitsJPEG3.
@:bitmap("landscape.png") class Landscape extends flash.display.BitmapData {}
@:bitmap("sprite.png") class Sprite extends flash.display.BitmapData {}
@:bitmap("photo.jpg") class Photo extends flash.display.BitmapData {}
@:bitmap("photo.jpg", "mask.png") class Masked extends flash.display.BitmapData {}

class Main {
  static function main() {
    var pictures : Array<flash.display.BitmapData> =
      [new Landscape(0, 0), new Sprite(0, 0), new Photo(0, 0), new Masked(0, 0)];
    var x = 0.0;
    for (picture in pictures) {
      var bitmap = new flash.display.Bitmap(picture);
      bitmap.x = x;
      x += picture.width + 4;
      flash.Lib.current.addChild(bitmap);
    }
  }
}
