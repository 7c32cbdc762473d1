# English texts of the capture size dialog.
Title = "Capture Size";
Xpixel.Title = "Width (pixels):";
Ypixel.Title = "Height (pixels):";
Percent.Title = "Percentage:";
Width.Title = "Width:";
Height.Title = "Height:";
Dpi.Title = "Resolution:";
