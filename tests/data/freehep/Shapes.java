// Two movies written by FreeHEP's SWF library (Debian's
// libfreehep-graphicsio-swf-java), a real SWF writer:
//   drawing: what its Graphics2D writes for a Java drawing, DefineShape4
//     tags with a repeating bitmap fill (a TexturePaint), a gradient, clipped
//     bitmap fills (drawImage, one of them rotated) and a stroke;
//   tags: shapes made through its tag classes, DefineShape with a clipped
//     bitmap fill, DefineShape3 with 300 fill styles (an extended count)
//     and another with a rotated repeating one, DefineMorphShape with a
//     bitmap fill from one matrix to another. (Its DefineShape2 writes
//     colours with alpha, which that tag does not have: none here.)
import java.awt.*;
import java.awt.geom.*;
import java.awt.image.BufferedImage;
import java.io.FileOutputStream;
import java.util.Vector;
import org.freehep.graphicsbase.util.UserProperties;
import org.freehep.graphicsio.ImageConstants;
import org.freehep.graphicsio.swf.*;

public class Shapes {
  static BufferedImage tile() {
    BufferedImage tile = new BufferedImage(8, 6, BufferedImage.TYPE_INT_ARGB);
    for (int y = 0; y < 6; y++)
      for (int x = 0; x < 8; x++)
        tile.setRGB(x, y, 0xFF000000 | (x * 30 << 16) | (y * 40 << 8) | 200);
    return tile;
  }

  static void drawing(String file) throws Exception {
    BufferedImage tile = tile();
    SWFGraphics2D g = new SWFGraphics2D(new FileOutputStream(file), new Dimension(200, 150));
    UserProperties properties = new UserProperties();
    properties.setProperty(SWFGraphics2D.WRITE_IMAGES_AS, ImageConstants.ZLIB);
    g.setProperties(properties);
    g.startExport();
    g.setPaint(new TexturePaint(tile, new Rectangle2D.Double(0, 0, 16, 12)));
    g.fill(new Ellipse2D.Double(10, 10, 80, 60));
    g.setPaint(new GradientPaint(0, 0, Color.RED, 100, 0, Color.BLUE));
    g.fill(new Rectangle2D.Double(100, 10, 80, 60));
    g.drawImage(tile, 20, 90, 32, 24, null);
    g.drawImage(tile, AffineTransform.getRotateInstance(0.5, 120, 100), null);
    g.setPaint(Color.GREEN);
    g.setStroke(new BasicStroke(3));
    g.draw(new Line2D.Double(0, 140, 200, 100));
    g.endExport();
  }

  static SWFShape box(int fill, int line, int w, int h) {
    Vector<SWFShape.Record> records = new Vector<>();
    records.add(new SWFShape.ShapeRecord(true, 100, 100, fill, 0, line));
    records.add(new SWFShape.EdgeRecord(w, 0));
    records.add(new SWFShape.EdgeRecord(0, h));
    records.add(new SWFShape.EdgeRecord(-w / 2, 0, -w / 2, -h / 2));
    records.add(new SWFShape.EdgeRecord(0, -h / 2));
    return new SWFShape(records);
  }

  static void tags(String file) throws Exception {
    Dimension size = new Dimension(300, 200);
    SWFOutputStream out = new SWFOutputStream(new FileOutputStream(file), 8, size, 12, false);
    Rectangle2D bounds = new Rectangle2D.Double(0, 0, 4000, 3000);
    out.writeTag(new DefineBitsLossless(1, tile(), Color.WHITE));

    FillStyleArray fills = new FillStyleArray();
    fills.add(new FillStyle(1, true, new AffineTransform(20, 0, 0, 20, 100, 100)));
    LineStyleArray lines = new LineStyleArray();
    lines.add(new LineStyle(20, Color.BLACK));
    out.writeTag(new DefineShape(2, bounds, fills, lines, box(1, 1, 2000, 1500)));

    fills = new FillStyleArray();
    for (int i = 0; i < 300; i++)
      fills.add(i == 280 ? new FillStyle(1, false, new AffineTransform(10, 2, -2, 10, 50, 60))
                         : new FillStyle(new Color(i % 256, 40, 80)));
    out.writeTag(new DefineShape3(3, bounds, fills, new LineStyleArray(), box(281, 0, 3000, 2000)));

    fills = new FillStyleArray();
    fills.add(new FillStyle(1, false, AffineTransform.getRotateInstance(0.7, 4, 3)));
    fills.add(new FillStyle(new Color(10, 200, 30, 128)));
    lines = new LineStyleArray();
    lines.add(new LineStyle(40, new Color(0, 0, 255, 200)));
    out.writeTag(new DefineShape3(4, bounds, fills, lines, box(2, 1, 1000, 1000)));

    fills = new FillStyleArray();
    fills.add(new FillStyle(1, true, new AffineTransform(20, 0, 0, 20, 0, 0),
                            new AffineTransform(40, 10, 0, 30, 200, 100)));
    lines = new LineStyleArray();
    lines.add(new LineStyle(20, 60, Color.RED, Color.BLUE));
    out.writeTag(new DefineMorphShape(5, bounds, bounds, fills, lines, box(1, 1, 2000, 1500),
                                      box(0, 0, 3000, 2500)));

    for (int id = 2; id <= 5; id++)
      out.writeTag(new PlaceObject2(id, id, new AffineTransform()));
    out.writeTag(new ShowFrame());
    out.writeTag(new End());
    out.close();
  }

  public static void main(String[] args) throws Exception {
    drawing(args[0]);
    tags(args[1]);
  }
}
